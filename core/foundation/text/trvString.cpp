/*
 * Holds small text helpers that are called one by one: character tests, splitting and joining,
 * replacing, filling and path handling. They pass nothing from one call to the next; those that
 * take a QString by non-const reference change the caller's text, the others return a result. Path
 * helpers that give back a folder pass it through NormalizePathSeparators, so it comes out with
 * forward slashes.
 */
#include "trvString.h"

#include "trvSysUtils.h"

#include <algorithm>

namespace trv {

// ---------------------------------------------------------------------------
// Character and number tests

bool IsDigit(QChar C)
{
    // Signs count as digits here, which is why IsIntNumber accepts a text such as 1-2.
    return C.isDigit() || C == QLatin1Char('-') || C == QLatin1Char('+');
}

bool IsNumberChar(QChar C)
{
    return C.unicode() >= u'0' && C.unicode() <= u'9';
}

bool IsAlpha(QChar C)
{
    return C.isLetter();
}

bool IsWhiteSpace(QChar C)
{
    return C.isSpace();
}

bool IsNumber(const QString& S)
{
    if (S.isEmpty())
        return false;
    return std::all_of(S.begin(), S.end(),
                       [](QChar C) { return IsDigit(C) || C == QLatin1Char('.') || C == QLatin1Char('E'); });
}

bool IsIntNumber(const QString& S)
{
    return !S.isEmpty() && std::all_of(S.begin(), S.end(), IsDigit);
}

bool IsDigitString(const QString& S)
{
    if (S.isEmpty() || S == QLatin1String("-"))
        return false;
    bool SeenPoint = false;
    for (qsizetype I = 0; I < S.size(); ++I) {
        const QChar C = S[I];
        if (C == QLatin1Char('.')) {
            if (SeenPoint)
                return false;
            SeenPoint = true;
        } else if (C == QLatin1Char('-')) {
            // The minus is handled before IsDigit, which would let it pass in any position. A plus
            // does reach IsDigit and is accepted anywhere.
            if (I != 0)
                return false;
        } else if (!IsDigit(C)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Splitting and joining

namespace {
void TrimAll(TStringDynArray& Items)
{
    for (QString& Item : Items)
        Item = Trim(Item);
}
} // namespace

TStringDynArray SplitString(const QString& S, QChar Delimiter, bool DoTrim)
{
    TStringDynArray Items;
    // Without this return, split would give one empty item for an empty text.
    if (S.isEmpty())
        return Items;
    for (const QString& Item : S.split(Delimiter))
        Items.push_back(Item);
    if (DoTrim)
        TrimAll(Items);
    return Items;
}

TStringDynArray SplitStringEx(const QString& S, QChar Delimiter, QChar QuoteChar, bool DoTrim)
{
    TStringDynArray Items;
    if (S.isEmpty())
        return Items;
    // From here on there is an item for back() to append to. A delimiter at the end opens one
    // more, so a, gives a and an empty text.
    Items.emplace_back();
    bool InQuotes = false;
    for (qsizetype I = 0; I < S.size(); ++I) {
        const QChar C = S[I];
        if (C == QuoteChar) {
            // Quotes toggle in the middle of an item too: with a comma as delimiter, a"b,c"d gives
            // the single item ab,cd.
            InQuotes = !InQuotes;
        } else if (C == Delimiter && !InQuotes) {
            // A run of blanks separates once, at its last blank.
            const bool BlankRun =
                Delimiter == QLatin1Char(' ') && I + 1 < S.size() && S[I + 1] == QLatin1Char(' ');
            // In a text with two blanks between a and b, the first blank is skipped and the second
            // opens the next item. Blanks at the start still leave one empty first item.
            if (!BlankRun)
                Items.emplace_back();
        } else {
            Items.back() += C;
        }
    }
    if (DoTrim)
        TrimAll(Items);
    return Items;
}

TStringDynArray SplitWhiteSpaceString(const QString& S)
{
    TStringDynArray Items;
    QString Current;
    for (const QChar C : S) {
        if (IsWhiteSpace(C)) {
            // Current is empty at the start of the text and within a run of white space, so no
            // empty items arise.
            if (!Current.isEmpty())
                Items.push_back(Current);
            Current.clear();
        } else {
            Current += C;
        }
    }
    if (!Current.isEmpty())
        Items.push_back(Current);
    return Items;
}

QString CombineStringArray(const TStringDynArray& Items, QChar Separator)
{
    QString R;
    for (std::size_t I = 0; I < Items.size(); ++I) {
        // Empty items get their separator as well: a, an empty text and b give a,,b with a comma.
        // Nothing is quoted, so an item that holds Separator would split in two when read back.
        if (I > 0)
            R += Separator;
        R += Items[I];
    }
    return R;
}

void SmartCommaList(QString& List, const QString& Item)
{
    List = List.isEmpty() ? Item : List + QStringLiteral(", ") + Item;
}

QString CreateNumberRange(int32_t From, int32_t To, const QString& Separator, bool AddBlank)
{
    if (To < From)
        return QString();
    if (From == To)
        return QString::number(From);
    QString R;
    // The counter is 64-bit because To may be the largest int32_t; a 32-bit counter would overflow
    // after the last number instead of ending the loop.
    for (int64_t N = From; N <= To; ++N) {
        R += QString::number(N) + Separator;
        if (AddBlank)
            R += QLatin1Char(' ');
    }
    return R;
}

int32_t IndexOfStringArray(const TStringDynArray& Items, const QString& S, bool IgnoreCase)
{
    for (std::size_t I = 0; I < Items.size(); ++I)
        if (IgnoreCase ? SameText(Items[I], S) : Items[I] == S)
            return int32_t(I);
    return -1;
}

// ---------------------------------------------------------------------------
// Replacing, stripping, cutting and filling

bool StrReplace(QString& S, const QString& OldText, const QString& NewText)
{
    // indexOf finds an empty text at 0, so without this test NewText would be inserted at the
    // front.
    if (OldText.isEmpty())
        return false;
    const qsizetype At = S.indexOf(OldText);
    if (At < 0)
        return false;
    S.replace(At, OldText.size(), NewText);
    return true;
}

QString StrReplace2(const QString& S, const QString& OldText, const QString& NewText, bool All)
{
    QString R = S;
    if (!All) {
        StrReplace(R, OldText, NewText);
        return R;
    }
    if (OldText.isEmpty())
        return R;
    if (NewText.contains(OldText)) {
        // Rescanning from the start would find the new text's own copy forever.
        R.replace(OldText, NewText);
        return R;
    }
    // Each round searches from the start again. Removing ab from aabb leaves ab after the first
    // round and an empty text after the second, where a single pass would stop at ab.
    while (StrReplace(R, OldText, NewText)) {
    }
    return R;
}

QString StripChars(const QString& S, const QString& Chars)
{
    QString R;
    R.reserve(S.size());
    for (const QChar C : S)
        if (!Chars.contains(C))
            R += C;
    return R;
}

QString EnsureStringLeading(const QString& Leading, const QString& S, bool IgnoreCase)
{
    const bool Has = IgnoreCase ? StartsText(Leading, S) : S.startsWith(Leading);
    return Has ? S : Leading + S;
}

QString CutString(QString& S, int32_t Count)
{
    if (Count <= 0)
        return QString();
    // A Count beyond the length takes the whole text and leaves S empty; removing Head.size()
    // characters keeps both parts in step.
    const QString Head = S.left(Count);
    S.remove(0, Head.size());
    return Head;
}

QString TrimString(const QString& S, QChar C)
{
    const qsizetype At = S.indexOf(C);
    return At < 0 ? S : S.mid(At + 1);
}

QString PadString(const QString& S, int32_t Width, QChar C)
{
    if (S.size() >= Width)
        return S;
    // Width 3 with 0 turns 7 into 007; a text that is already long enough is returned uncut.
    return QString(Width - S.size(), C) + S;
}

QString ReverseString(const QString& S)
{
    QString R = S;
    std::reverse(R.begin(), R.end());
    return R;
}

QString SpaceString(const QString& S)
{
    QString R;
    for (qsizetype I = 0; I < S.size(); ++I) {
        const char16_t U = S[I].unicode();
        // Each capital is treated alone, so shapeID becomes shape I D. The first character never
        // gets a blank in front.
        if (I > 0 && U >= u'A' && U <= u'Z')
            R += QLatin1Char(' ');
        R += S[I];
    }
    return R;
}

QString SentenceCase(const QString& S)
{
    if (S.isEmpty())
        return S;
    return UpCase(S[0]) + LowerCase(S.mid(1));
}

TIntegerArray SimpleStrEnc(const QString& S)
{
    TIntegerArray Codes(S.size());
    // Each code is the UTF-16 unit times its position counted from 1: AB gives 65 and 132, which
    // is 66 times 2.
    for (qsizetype I = 0; I < S.size(); ++I)
        Codes[I] = int32_t(S[I].unicode()) * int32_t(I + 1);
    return Codes;
}

QString SimpleStrDec(const TIntegerArray& Codes)
{
    QString R;
    R.reserve(qsizetype(Codes.size()));
    // Divides by the same position that SimpleStrEnc multiplied by, so 132 in second place gives
    // 66, the B again. The order of the codes must therefore be unchanged.
    for (std::size_t I = 0; I < Codes.size(); ++I)
        R += QChar(char16_t(Codes[I] / int32_t(I + 1)));
    return R;
}

// ---------------------------------------------------------------------------
// Path text

QString NormalizePathSeparators(const QString& Path)
{
    QString R = Path;
    R.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return R;
}

QString AddTrailingSlashIfRequired(const QString& Path)
{
    // Normalizing comes last so that an appended delimiter is also written as a forward slash.
    return NormalizePathSeparators(IncludeTrailingPathDelimiter(Path));
}

bool EnsurePathString(QString& Path)
{
    // Only a forward slash is enough on its own; a single leading backslash needs a second
    // separator after it.
    const bool Rooted = !Path.isEmpty() && Path[0] == QLatin1Char('/');
    const bool TwoSeparators = Path.size() >= 2 && IsPathDelimiter(Path[0]) && IsPathDelimiter(Path[1]);
    // No separator is required after the colon, so C:maps passes as well.
    const bool Drive = Path.size() >= 2 && IsAlpha(Path[0]) && Path[1] == QLatin1Char(':');
    if (!Rooted && !TwoSeparators && !Drive)
        return false;
    Path = AddTrailingSlashIfRequired(Path);
    return true;
}

void RemoveInvalidPathChars(QString& Path, bool IncludeSlashes)
{
    static const QString Invalid = QStringLiteral(":*?\"<>|");
    // The folder is split off first so that its own colon survives: C:/maps/a?b.shp becomes
    // C:/maps/a_b.shp.
    const QString Folder = ExtractFilePath(Path);
    QString Name = ExtractFileName(Path);
    for (QChar& C : Name)
        if (Invalid.contains(C) || (IncludeSlashes && IsPathDelimiter(C)))
            C = QLatin1Char('_');
    Path = NormalizePathSeparators(Folder) + Name;
}

QString RemoveInvalidPathChars(const QString& Path)
{
    QString R = Path;
    RemoveInvalidPathChars(R, true);
    return R;
}

QString StripFileName(const QString& Path)
{
    return ChangeFileExt(ExtractFileName(Path), QString());
}

QString ExtractFinalPathElement(const QString& Path)
{
    return TStringTools::GetDirectoryElement(Path);
}

QString TStringTools::GetDirectoryElement(const QString& Path)
{
    qsizetype End = Path.size();
    // Just one separator is skipped: a/b/ gives b, while a/b// gives an empty text.
    if (End > 0 && IsPathDelimiter(Path[End - 1]))
        --End;
    qsizetype Start = End;
    while (Start > 0 && !IsPathDelimiter(Path[Start - 1]))
        --Start;
    return Path.mid(Start, End - Start);
}

QString ParentPath(const QString& Path)
{
    const QString Trimmed = ExcludeTrailingPathDelimiter(Path);
    // The separator found is kept in the result, so a/b/ gives a/, and calling again with a/ gives
    // the empty text.
    for (qsizetype I = Trimmed.size() - 1; I >= 0; --I)
        if (IsPathDelimiter(Trimmed[I]))
            return NormalizePathSeparators(Trimmed.left(I + 1));
    return QString();
}

QString AddFilenamePostfix(const QString& FileName, const QString& Postfix)
{
    if (FileName.isEmpty())
        return QString();
    const QString Folder = NormalizePathSeparators(ExtractFilePath(FileName));
    const QString Name = ExtractFileName(FileName);
    // The dot is looked for in the name alone, so one in a folder is ignored: maps.v2/plan with
    // _old gives maps.v2/plan_old. Of several dots the last counts, and a.tar.gz gives
    // a.tar_old.gz.
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0)
        return Folder + Name + Postfix;
    return Folder + Name.left(Dot) + Postfix + Name.mid(Dot);
}

bool FileExtIs(const QString& Ext, const QString& FileName)
{
    QString Wanted = Ext;
    // Callers may leave out the dot; an empty Ext stays empty instead of becoming a lone dot.
    if (!Wanted.isEmpty() && !Wanted.startsWith(QLatin1Char('.')))
        Wanted.prepend(QLatin1Char('.'));
    return SameText(ExtractFileExt(FileName), Wanted);
}

} // namespace trv
