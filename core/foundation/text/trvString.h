#pragma once

// Text routines shared by every library: character classes, number tests,
// splitting and joining, replacing, cutting and filling, and path text.
// Character positions count from 1; array indices from 0. Path text reads
// "/" and "\\" as separators and writes "/".

#include "trvType.h"

#include <QString>

namespace trv {

// Character and number tests
bool IsDigit(QChar C);      // a decimal digit of any script, "-" or "+"
bool IsNumberChar(QChar C); // 0 to 9 only
bool IsAlpha(QChar C);
bool IsWhiteSpace(QChar C);
// Not empty, and every character passes IsDigit or is "." or "E". No other
// rule: "-", "E", "1.2.3" and "+-." all pass; "e", blanks and commas fail.
bool IsNumber(const QString& S);
// Not empty, and every character passes IsDigit.
bool IsIntNumber(const QString& S);
// Not empty and not "-" alone; every character passes IsDigit or is ".";
// "-" only first, "." at most once.
bool IsDigitString(const QString& S);

// Splitting and joining
// Items between delimiters, empty ones kept; an empty text gives no item.
TStringDynArray SplitString(const QString& S, QChar Delimiter, bool DoTrim);
// Items between delimiters outside quotes. The quote character toggles
// quoting and is dropped; an unclosed quote runs to the end. With a blank as
// the delimiter a run of blanks separates once.
TStringDynArray SplitStringEx(const QString& S, QChar Delimiter, QChar QuoteChar, bool DoTrim);
// Runs of non-white-space characters.
TStringDynArray SplitWhiteSpaceString(const QString& S);
QString CombineStringArray(const TStringDynArray& Items, QChar Separator);
// An empty list becomes Item, any other gets ", " and Item appended.
void SmartCommaList(QString& List, const QString& Item);
// "1, 2, 3, " for (1, 3, ",", true); "5" for (5, 5, ...); "" when To < From.
QString CreateNumberRange(int32_t From, int32_t To, const QString& Separator, bool AddBlank);
// Index of the first item equal to S (A-Z folded with IgnoreCase), or -1.
int32_t IndexOfStringArray(const TStringDynArray& Items, const QString& S, bool IgnoreCase);

// Replacing, stripping, cutting and filling
// Replaces the first occurrence; false (S unchanged) when there is none or
// OldText is empty.
bool StrReplace(QString& S, const QString& OldText, const QString& NewText);
// One replacement, or with All every occurrence, again from the start, so
// that occurrences formed by a replacement go too. When NewText itself holds
// OldText that would never end: then every occurrence is replaced in one
// left-to-right pass.
QString StrReplace2(const QString& S, const QString& OldText, const QString& NewText, bool All);
QString StripChars(const QString& S, const QString& Chars);
QString EnsureStringLeading(const QString& Leading, const QString& S, bool IgnoreCase);
// Removes and returns the first Count characters.
QString CutString(QString& S, int32_t Count);
// The part after the first C; the whole text when C does not occur.
QString TrimString(const QString& S, QChar C);
// C put in front until the text is Width long.
QString PadString(const QString& S, int32_t Width, QChar C);
QString ReverseString(const QString& S);
// A blank before every capital A-Z after the first character.
QString SpaceString(const QString& S);
// First character upper-cased, the rest lower-cased (A-Z only).
QString SentenceCase(const QString& S);
TIntegerArray SimpleStrEnc(const QString& S);
QString SimpleStrDec(const TIntegerArray& Codes);

// Path text
// The path with every "\\" written as "/".
QString NormalizePathSeparators(const QString& Path);
// The path ending with a separator ("/" appended when missing).
QString AddTrailingSlashIfRequired(const QString& Path);
// True for a full path: "/..." (this platform's), two leading separators, or
// a drive letter and colon; a missing final "/" is then appended. False, with
// Path unchanged, otherwise.
bool EnsurePathString(QString& Path);
// Replaces : * ? " < > | in the file-name part by "_"; the folder part stays.
void RemoveInvalidPathChars(QString& Path, bool IncludeSlashes);
QString RemoveInvalidPathChars(const QString& Path);
// The file name without its folder and extension.
QString StripFileName(const QString& Path);
// The last element, ignoring one trailing separator.
QString ExtractFinalPathElement(const QString& Path);
// The path up to and including the separator before its last element,
// ignoring one trailing separator; "" when there is none.
QString ParentPath(const QString& Path);
// Postfix put before the extension of the file name ("report.txt", "_old"
// gives "report_old.txt"); appended when the name has no ".".
QString AddFilenamePostfix(const QString& FileName, const QString& Postfix);
// Whether the file name's extension is Ext ("shp" or ".SHP"), A-Z folded.
bool FileExtIs(const QString& Ext, const QString& FileName);

class TStringTools
{
public:
    TStringTools() = delete;
    // The last element, read backwards to the previous separator.
    static QString GetDirectoryElement(const QString& Path);
};

} // namespace trv
