/*
 * Checks the text form of colour keys, which are lists of named colours. Keys are written, read
 * back and compared by their items, and damaged texts are matched against the message they must
 * raise. Single items are read strictly, while a whole key ends quietly where no further item
 * starts but still raises once an item has begun and is broken.
 */
#include "gpnColorKey.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

using namespace gpn;
using trv::Color32;

namespace {

using trvtest::kBlue;
using trvtest::kRed;
TEST(ColorKeyTest, TwoItemsWriteJoinedByACommaAndReadBack)
{
    const IColorKeyPtr key = TColorKeyFactory::GetObject(TColorKeyItems{{"Dry", kRed}, {"Wet", kBlue}});
    const QString text = key->Serialize();
    EXPECT_EQ(text, QStringLiteral("(\"Dry\":#FF0000FF),(\"Wet\":#0000FFFF)"));
    const IColorKeyPtr back = TColorKeyFactory::GetObject(text);
    EXPECT_EQ(back->GetColors(), key->GetColors());
}

TEST(ColorKeyTest, EmptyKeyIsEmptyText)
{
    EXPECT_EQ(TColorKeyFactory::GetObject()->Serialize(), QString());
    EXPECT_TRUE(TColorKeyFactory::GetObject(QString())->GetColors().empty());
}

TEST(ColorKeyTest, QuotesAndControlCharactersInNamesAreEscaped)
{
    const TColorKeyItem item("say \"wet\"\tnow?", Color32(1, 2, 3, 4));
    // The question mark is escaped along with the quotes and the tab, so now? is written as now\?.
    // The colour goes out as red, green, blue, alpha: 1, 2, 3, 4 gives #01020304.
    EXPECT_EQ(item.Serialize(), QStringLiteral("(\"say \\\"wet\\\"\\tnow\\?\":#01020304)"));
    TColorKeyItem back;
    back.DeSerialize(item.Serialize());
    EXPECT_EQ(back, item);
}

struct KeyTextCase
{
    const char* text;
    TColorKeyItems expected;
};

TEST(ColorKeyTest, ReadingStopsQuietlyWhereNoItemStarts)
{
    // An item must follow its comma directly. In the text with ,x( the reader takes Dry and the
    // comma, meets x and stops, so Wet is lost without an error. An empty name is still an item
    // and does not end the list.
    const KeyTextCase cases[] = {
        {"  \t(\"Dry\":#ff0000ff)  \r\n", {{"Dry", kRed}}}, // outer blanks trimmed, hex in either case
        {"x", {}},
        {"(\"Dry\":#FF0000FF);(\"Wet\":#0000FFFF)", {{"Dry", kRed}}},
        {"(\"Dry\":#FF0000FF),", {{"Dry", kRed}}},
        {"(\"Dry\":#FF0000FF),x(\"Wet\":#0000FFFF)", {{"Dry", kRed}}},
        {"(\"\":#FF0000FF),(\"Wet\":#0000FFFF)", {{"", kRed}, {"Wet", kBlue}}},
    };
    for (const KeyTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TColorKeyFactory::GetObject(QString::fromUtf8(c.text))->GetColors(), c.expected);
    }
}

struct ColorKeyErrorCase
{
    const char* text;
    const char* message;
};

// Keys arrive inside downloaded packages: a cut or damaged text must fail
// with a clear message, never read beyond its end.
TEST(ColorKeyTest, ShortOrDamagedItemsRaiseWhatWasExpected)
{
    // The reader takes eight hex digits and then wants the bracket: in #FF0000FFF the ninth digit
    // stands in its place. A colour cut to #FF00 raises the same message, so the text's end is met
    // without reading past it.
    const ColorKeyErrorCase itemCases[] = {
        {"x", "Expected: ("},
        {"(", "Expected: \""},
        {"(x", "Expected: \""},
        {"(\"a\"#FF0000FF)", "Expected: :"},
        {"(\"a\"", "Expected: :"},
        {"(\"a\":FF0000FF)", "Expected: #"},
        {"(\"a\":", "Expected: #"},
        {"(\"a\":#FF0000FF", "Expected: )"},
        {"(\"a\":#FF00", "Expected: )"},
        {"(\"a\":#FF0000FFF)", "Expected: )"},
        {"(\"abc", "End of string reached without finding closing quote"},
        {"(\"a\\q\":#FF0000FF)", "Unknown unescape char"},
    };
    for (const ColorKeyErrorCase& c : itemCases) {
        SCOPED_TRACE(c.text);
        TColorKeyItem item;
        try {
            item.DeSerialize(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
    const ColorKeyErrorCase keyCases[] = {
        {"(\"Dry\":#FF0000FF),(\"Wet\":#0000", "Expected: )"},
        {"(\"Dry\":#FF0000FF),(\"Wet", "End of string reached without finding closing quote"},
        {"(\"Dry\":#FF0000FF),(\"", "End of string reached without finding closing quote"},
        {"(\"Dry\":#GG0000FF)", "'$GG' is not a valid integer value"},
    };
    // Here the expected text need only occur somewhere in the message, unlike the item cases
    // above, which compare the whole message.
    for (const ColorKeyErrorCase& c : keyCases) {
        SCOPED_TRACE(c.text);
        try {
            TColorKeyFactory::GetObject(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const trv::Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
    }
}

TEST(ColorKeyTest, EmptyItemTextIsAnArgumentError)
{
    TColorKeyItem item;
    EXPECT_THROW(item.DeSerialize(QString()), trv::EArgumentException);
}

TEST(ColorKeyTest, FactoryCopiesAreIndependent)
{
    const IColorKeyPtr key = TColorKeyFactory::GetObject(TColorKeyItems{{"Dry", kRed}});
    const IColorKeyPtr copy = TColorKeyFactory::GetObject(key);
    // GetColors gives access to the key's own list, so this push would lengthen the source too if
    // both keys shared one.
    copy->GetColors().push_back({"Wet", kBlue});
    EXPECT_EQ(key->GetColors().size(), 1u);
    EXPECT_EQ(copy->GetColors().size(), 2u);
}

} // namespace
