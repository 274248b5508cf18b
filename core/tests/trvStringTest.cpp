/*
 * Checks the text helpers of trvString.h, along with the file name functions of trvSysUtils.h, by
 * comparing their results with literal expected values. Behaviour with many input variants is held
 * in row structs: a TEST_P body reads one row through GetParam, and the INSTANTIATE_TEST_SUITE_P
 * table below it supplies the rows. Rows are filled by position, so the field order of a struct
 * and the order of values in its table must change together. Plain TEST blocks cover the rest and
 * share no state, so they can run in any order. Helpers that edit their argument in place are
 * given a fresh local string wherever the starting text matters.
 */
#include "trvString.h"
#include "trvCommonHelpers.h"
#include "trvSysUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace trv;

namespace {
// Turns the array type of the split functions into a QStringList, so that a result can be compared
// with a braced list of literals.
QStringList StringList(const TStringDynArray& A)
{
    return QStringList(A.begin(), A.end());
}
} // namespace

struct NumberRow
{
    QString Text;
    // Three neighbouring flags of one type: swapping two of them in a row still compiles and
    // merely tests the wrong function.
    bool Number, IntNumber, DigitString;
};

class StringNumberTests : public testing::TestWithParam<NumberRow>
{
};

// Runs the three classifiers on the same text, so a row shows where they part. The streamed name
// tells which one failed, as the three lines otherwise report alike.
TEST_P(StringNumberTests, FollowTheCharacterRules)
{
    const NumberRow& R = GetParam();
    EXPECT_EQ(IsNumber(R.Text), R.Number) << "IsNumber";
    EXPECT_EQ(IsIntNumber(R.Text), R.IntNumber) << "IsIntNumber";
    EXPECT_EQ(IsDigitString(R.Text), R.DigitString) << "IsDigitString";
}

// The rules look at characters, not at whether the text forms a value: "1.2.3", "E" and "+-." all
// pass IsNumber. The exponent letter counts as a capital, so "12.5E3" passes and "1e5" fails. For
// IsDigitString a minus is accepted in front of further text, as in "-3", but not alone or inside,
// as in "-" and "1-2". Empty text fails all three.
INSTANTIATE_TEST_SUITE_P(
    Table, StringNumberTests,
    testing::Values(NumberRow{"", false, false, false}, NumberRow{"123", true, true, true},
                    NumberRow{"12.5E3", true, false, false}, NumberRow{"-3", true, true, true},
                    NumberRow{"1e5", false, false, false}, NumberRow{"1,5", false, false, false},
                    NumberRow{"1 5", false, false, false}, NumberRow{"E", true, false, false},
                    NumberRow{".", true, false, true}, NumberRow{"-", true, true, false},
                    NumberRow{"1.2.3", true, false, false}, NumberRow{"+-.", true, false, false},
                    NumberRow{"1-2", true, true, false}, NumberRow{"1+2", true, true, true},
                    NumberRow{"-1.5", true, false, true},
                    NumberRow{QString::fromUtf16(u"\u0663\u0664"), true, true, true}));

// IsDigit and IsNumberChar are not subsets of one another by intuition: '+' is a digit but no
// number character, which is why "1+2" passes IsDigitString in the table above. U+0663 is an
// Arabic-Indic digit, U+00E9 an accented e and U+00A0 the no-break space.
TEST(StringCharTests, UnicodeDigitsAreDigitsButNotNumberChars)
{
    const QChar ArabicIndicThree(0x0663);
    EXPECT_TRUE(IsDigit(ArabicIndicThree));
    EXPECT_FALSE(IsNumberChar(ArabicIndicThree));
    EXPECT_TRUE(IsDigit('+'));
    EXPECT_FALSE(IsNumberChar('+'));
    EXPECT_TRUE(IsAlpha(QChar(0x00E9)));
    EXPECT_TRUE(IsWhiteSpace(QChar(0x00A0)));
}

struct SplitExRow
{
    QString Text;
    QChar Delimiter;
    bool DoTrim;
    QStringList Items;
};

class SplitStringExTests : public testing::TestWithParam<SplitExRow>
{
};

// The quote character is fixed to '"' here; delimiter and trimming vary by row.
TEST_P(SplitStringExTests, QuotesAndBlankRuns)
{
    const SplitExRow& R = GetParam();
    EXPECT_EQ(StringList(SplitStringEx(R.Text, R.Delimiter, '"', R.DoTrim)), R.Items);
}

// Quotes shield delimiters and are dropped from the item, even in mid-word: x"y"z gives xyz. An
// unclosed quote runs to the end of the text. With a comma, each delimiter separates, so "a,,b"
// has an empty middle item. With a blank, a run counts as one delimiter, yet a run at either end
// still yields one empty item: "a  " gives "a" and "". Empty text gives no items, while a pair of
// quotes gives one empty item.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitStringExTests,
    testing::Values(SplitExRow{"", ',', false, {}}, SplitExRow{"a", ',', false, {"a"}},
                    SplitExRow{"a, \"b,c\", d", ',', true, {"a", "b,c", "d"}},
                    SplitExRow{"a, \"b,c\", d", ',', false, {"a", " b,c", " d"}},
                    SplitExRow{",a,", ',', false, {"", "a", ""}},
                    SplitExRow{"a,,b", ',', false, {"a", "", "b"}},
                    SplitExRow{"a   b", ' ', false, {"a", "b"}}, SplitExRow{" a", ' ', false, {"", "a"}},
                    SplitExRow{"a  ", ' ', false, {"a", ""}},
                    SplitExRow{"\"a b\"  c", ' ', false, {"a b", "c"}},
                    SplitExRow{"a,\"b,c", ',', false, {"a", "b,c"}}, SplitExRow{"\"\"", ',', false, {""}},
                    SplitExRow{"x\"y\"z", ',', false, {"xyz"}}, SplitExRow{"a\t;b", ';', true, {"a", "b"}}));

TEST(SplitStringTests, KeepsEmptyItemsAndTrims)
{
    EXPECT_EQ(StringList(SplitString("", ',', false)), QStringList());
    EXPECT_EQ(StringList(SplitString("a,,b,", ',', false)), QStringList({"a", "", "b", ""}));
    // SplitString knows no quotes: the comma inside them splits too, and the quote characters stay
    // in the items.
    EXPECT_EQ(StringList(SplitString(" a ,\"b, c\"", ',', true)), QStringList({"a", "\"b", "c\""}));
    // Splitting at white space drops empty items, so blanks at the ends leave no trace and a text
    // of blanks gives an empty list.
    EXPECT_EQ(StringList(SplitWhiteSpaceString("  a\tb \n c  ")), QStringList({"a", "b", "c"}));
    EXPECT_EQ(StringList(SplitWhiteSpaceString("   ")), QStringList());
    EXPECT_EQ(CombineStringArray({"a", "", "b"}, ';'), "a;;b");
    EXPECT_EQ(CombineStringArray({}, ';'), "");
}

TEST(StringListTests, CommaListRangeAndIndex)
{
    QString List;
    SmartCommaList(List, "a");
    SmartCommaList(List, "b");
    EXPECT_EQ(List, "a, b");

    // The separator also follows the last number of a range, so splitting the result again would
    // give an extra empty item. A range of one number has no separator, and a reversed range is
    // empty. The last argument adds a blank after the separator.
    EXPECT_EQ(CreateNumberRange(1, 3, ",", true), "1, 2, 3, ");
    EXPECT_EQ(CreateNumberRange(1, 3, ";", false), "1;2;3;");
    EXPECT_EQ(CreateNumberRange(5, 5, ",", true), "5");
    EXPECT_EQ(CreateNumberRange(5, 4, ",", true), "");

    // Ignoring case folds ASCII letters alone, so a lower-case umlaut does not find its capital at
    // index 1. With several matches the first index is returned: "ABC" stops at 0, while the exact
    // search for "Abc" passes it and reaches 2.
    const TStringDynArray Items{"abc", "ÄBC", "Abc"};
    EXPECT_EQ(IndexOfStringArray(Items, "Abc", false), 2);
    EXPECT_EQ(IndexOfStringArray(Items, "ABC", true), 0);
    EXPECT_EQ(IndexOfStringArray(Items, QString::fromUtf8("äbc"), true), -1);
    EXPECT_EQ(IndexOfStringArray(Items, "x", true), -1);

    const QStringList L{"One", "two"};
    EXPECT_TRUE(TStringListHelper::Contains(L, "ONE", true));
    EXPECT_FALSE(TStringListHelper::Contains(L, "ONE", false));
    EXPECT_TRUE(TStringListHelper::Contains(L, "two", false));
}

struct ReplaceRow
{
    QString Text, Old, New;
    bool All;
    QString Result;
};

class StrReplace2Tests : public testing::TestWithParam<ReplaceRow>
{
};

TEST_P(StrReplace2Tests, ReplacesAndEnds)
{
    const ReplaceRow& R = GetParam();
    EXPECT_EQ(StrReplace2(R.Text, R.Old, R.New, R.All), R.Result);
}

// Removal goes on until no occurrence is left: taking "ab" out of "aabb" leaves "ab", which is
// taken out in turn. Where the new text holds the old one, such repetition would never end, so
// "xx" with x to yxy must stop at "yxyyxy". An empty search text changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, StrReplace2Tests,
    testing::Values(ReplaceRow{"a-b-c", "-", "+", false, "a+b-c"},
                    ReplaceRow{"a-b-c", "-", "+", true, "a+b+c"},
                    ReplaceRow{"aabb", "ab", "", true, ""}, // formed occurrences go too
                    ReplaceRow{"a.b", "", "x", true, "a.b"},
                    ReplaceRow{"aXa", "a", "aa", true, "aaXaa"}, // new text holds the old
                    ReplaceRow{"xx", "x", "yxy", true, "yxyyxy"}, ReplaceRow{"abc", "z", "y", true, "abc"}));

// The result tells whether a match was found. One call replaces the first match and leaves the
// second "two" alone; an empty search text counts as not found.
TEST(StrReplaceTests, ChangesInPlaceOnlyWhenFound)
{
    QString S = "one two two";
    EXPECT_TRUE(StrReplace(S, "two", "2"));
    EXPECT_EQ(S, "one 2 two");
    EXPECT_FALSE(StrReplace(S, "three", "3"));
    EXPECT_FALSE(StrReplace(S, "", "3"));
    EXPECT_EQ(S, "one 2 two");
}

TEST(StringEditTests, StripEnsureCutTrimPad)
{
    EXPECT_EQ(StripChars("a-b_c-", "-_"), "abc");
    EXPECT_EQ(StripChars("abc", ""), "abc");

    // The flag ignores case when looking for the prefix. A prefix already there keeps its own
    // spelling; it is not rewritten to the one passed in.
    EXPECT_EQ(EnsureStringLeading("http://", "HTTP://x", true), "HTTP://x");
    EXPECT_EQ(EnsureStringLeading("http://", "HTTP://x", false), "http://HTTP://x");
    EXPECT_EQ(EnsureStringLeading("", "x", false), "x");

    struct CutRow
    {
        int Count;
        QString Head, Rest;
    };
    // CutString returns the head and leaves the rest in its argument. Counts outside the text are
    // clamped: -1 acts as 0, and 9 takes the whole of "abcd".
    for (const CutRow& R :
         {CutRow{2, "ab", "cd"}, CutRow{0, "", "abcd"}, CutRow{-1, "", "abcd"}, CutRow{9, "abcd", ""}}) {
        QString S = "abcd";
        EXPECT_EQ(CutString(S, R.Count), R.Head) << R.Count;
        EXPECT_EQ(S, R.Rest) << R.Count;
    }

    // TrimString returns what follows the first separator, or the whole text if there is none.
    EXPECT_EQ(TrimString("key=value", '='), "value");
    EXPECT_EQ(TrimString("key=value", '#'), "key=value");
    EXPECT_EQ(TrimString("a=b=c", '='), "b=c");

    // Padding goes in front, and a text longer than the width is not cut.
    EXPECT_EQ(PadString("7", 3, '0'), "007");
    EXPECT_EQ(PadString("1234", 3, '0'), "1234");
}

TEST(StringEditTests, CaseSpacingReverseAndEncoding)
{
    EXPECT_EQ(SpaceString("HelloWorld"), "Hello World");
    EXPECT_EQ(SpaceString("ABc"), "A Bc");
    EXPECT_EQ(SpaceString(""), "");
    EXPECT_EQ(SentenceCase("hELLO wORLD"), "Hello world");
    // The lower-casing reaches beyond ASCII or leaves such letters alone, but the first letter is
    // raised for ASCII alone: a leading accented e stays small.
    EXPECT_EQ(SentenceCase(QString::fromUtf8("éCOLE")), QString::fromUtf8("école"));
    EXPECT_EQ(ReverseString("abc"), "cba");

    const TIntegerArray Codes = SimpleStrEnc("AB");
    // A keeps its code 65 while B, code 66, becomes 132, twice its code, so an entry is not simply
    // the character code. The round trip below adds letters outside ASCII.
    EXPECT_EQ(Codes, TIntegerArray({65, 132}));
    EXPECT_EQ(SimpleStrDec(SimpleStrEnc(QString::fromUtf8("Grüße"))), QString::fromUtf8("Grüße"));
}

struct PathRow
{
    QString Path, FinalElement, Parent;
};

class PathElementTests : public testing::TestWithParam<PathRow>
{
};

// Two functions must agree on the final element, whichever separator the path uses.
TEST_P(PathElementTests, ReadBothSeparators)
{
    const PathRow& R = GetParam();
    EXPECT_EQ(ExtractFinalPathElement(R.Path), R.FinalElement);
    EXPECT_EQ(TStringTools::GetDirectoryElement(R.Path), R.FinalElement);
    EXPECT_EQ(ParentPath(R.Path), R.Parent);
}

// One trailing separator is ignored when looking for the last element. The parent comes back with
// forward slashes and a closing slash, also for mixed input; a bare name, an empty path and a lone
// separator have no parent.
INSTANTIATE_TEST_SUITE_P(
    Table, PathElementTests,
    testing::Values(PathRow{"C:\\data\\x", "x", "C:/data/"}, PathRow{"C:\\data\\x\\", "x", "C:/data/"},
                    PathRow{"C:\\x", "x", "C:/"}, PathRow{"/home/u/maps", "maps", "/home/u/"},
                    PathRow{"/home/u\\maps/", "maps", "/home/u/"}, PathRow{"name", "name", ""},
                    PathRow{"", "", ""}, PathRow{"\\", "", ""}));

TEST(PathTextTests, TrailingSlashAndFullPaths)
{
    EXPECT_EQ(AddTrailingSlashIfRequired("/a"), "/a/");
    EXPECT_EQ(AddTrailingSlashIfRequired("C:\\a\\"), "C:/a/");
    // Empty text becomes "/", which is the root folder, so a caller for whom empty means "no path"
    // must test for it first.
    EXPECT_EQ(AddTrailingSlashIfRequired(""), "/");

    struct Row
    {
        QString In;
        bool Ok;
        QString Out;
    };
    // Full paths are those starting with a separator or with a drive letter and colon; "1:" fails
    // because a digit is no drive. Accepted paths are rewritten with forward slashes and a closing
    // slash, while refused ones must come back untouched.
    for (const Row& R :
         {Row{"/home/u", true, "/home/u/"}, Row{"/", true, "/"}, Row{"C:", true, "C:/"},
          Row{"c:\\x\\", true, "c:/x/"}, Row{"\\\\srv\\share", true, "//srv/share/"},
          Row{"data/x", false, "data/x"}, Row{"1:", false, "1:"}, Row{"", false, ""}, Row{"x", false, "x"}}) {
        QString P = R.In;
        EXPECT_EQ(EnsurePathString(P), R.Ok) << R.In.toStdString();
        EXPECT_EQ(P, R.Out) << R.In.toStdString();
    }
}

TEST(PathTextTests, FileNameParts)
{
    // A colon ends a drive, so what stands before it is folder text.
    EXPECT_EQ(RemoveInvalidPathChars("/tmp/a*b?c\"d<e>f|g"), "/tmp/a_b_c_d_e_f_g");
    EXPECT_EQ(RemoveInvalidPathChars("/tmp/a:b*c"), "/tmp/a:b_c");
    // Folder names are cleaned like the file name, and backslashes are turned on the way.
    EXPECT_EQ(RemoveInvalidPathChars("C:\\x?\\y?"), "C:/x?/y_");
    EXPECT_EQ(StripFileName("/a.b/report.final.txt"), "report.final");
    EXPECT_EQ(StripFileName("C:\\x\\name"), "name");

    // The postfix goes before the extension. A dot in a folder name, as in "/d.v2/report", does
    // not start one, and an empty name stays empty instead of becoming "_old".
    EXPECT_EQ(AddFilenamePostfix("report.txt", "_old"), "report_old.txt");
    EXPECT_EQ(AddFilenamePostfix("/d/report", "_old"), "/d/report_old");
    EXPECT_EQ(AddFilenamePostfix("/d.v2/report", "_old"), "/d.v2/report_old");
    EXPECT_EQ(AddFilenamePostfix("", "_old"), "");

    // The wanted extension may be given with or without its dot and in either case. An empty one
    // matches names that have no extension.
    EXPECT_TRUE(FileExtIs("shp", "/a/B.SHP"));
    EXPECT_TRUE(FileExtIs(".Shp", "b.shp"));
    EXPECT_FALSE(FileExtIs("shp", "b.shx"));
    EXPECT_TRUE(FileExtIs("", "/a.d/name"));
    EXPECT_FALSE(FileExtIs("", "name.txt"));
}

// Unlike the path helpers above, these pieces keep the separators as they were written.
// ExtractFilePath keeps the closing separator and ExtractFileDir drops it, except for the root,
// where nothing would be left.
TEST(PathTextTests, PlatformFileNamePieces)
{
    EXPECT_EQ(ExtractFileName("C:\\a/b.txt"), "b.txt");
    EXPECT_EQ(ExtractFilePath("C:\\a/b.txt"), "C:\\a/");
    EXPECT_EQ(ExtractFileDir("/a/b.txt"), "/a");
    EXPECT_EQ(ExtractFileDir("/b.txt"), "/");
    EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
    EXPECT_EQ(ExtractFileExt("b.tar.gz"), ".gz");
    EXPECT_EQ(ChangeFileExt("/a/b.img", ".doc"), "/a/b.doc");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".doc"), "/a.d/b.doc");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
}
