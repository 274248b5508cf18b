#pragma once

#include "trvType.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace trv {

using TListOfStringArray = std::vector<TStringDynArray>;

// The delimiter of a delimited text: the first comma or tab, else a blank
// when the text holds one, else QChar(0).
QChar GetCSVDelim(const QString& Text);

// Splits one line. A double quote that opens a value quotes it up to the next
// double quote (there is no escape for a quote inside); the empty last value
// is dropped.
TStringDynArray ParseCSVLine(const QString& Line, QChar Delim);

// One value as RFC 4180 writes it: in double quotes, with inner double quotes
// doubled, when it holds Delim, a double quote, CR or LF; as it is otherwise.
QString CSVQuotedValue(const QString& Value, QChar Delim);

// A cell text that a spreadsheet takes as text or a number, never as a
// formula: a text that starts with "=", "+", "-", "@", a tab or CR gets a
// leading apostrophe, unless it is a plain number ("-1.5", "+2", "-3,25",
// "-1E5"), which stays a number.
QString CSVSpreadsheetText(const QString& Value);

// A whole delimited text: every line split into values, the first line read
// also kept as the header. Lines() is null until a line has been read.
class TCSVReader
{
public:
    explicit TCSVReader(QChar Delim);

    static std::unique_ptr<TCSVReader> FromFile(const QString& FileName, QChar Delim);
    static std::unique_ptr<TCSVReader> FromText(const QString& Text, QChar Delim);

    void LoadFile(const QString& FileName);
    void LoadText(const QString& Text);

    // Exception "One or more lines is required." without lines; "Line %d does
    // not have the expected number of values." for the first line (0 is the
    // header) with another count.
    void CheckNumColumns(int NumCols, bool CheckAllLines) const;
    // For each name, the header position that equals it (A to Z folded).
    void GetColumnIndexes(const QStringList& ColNames, TIntegerArray& Indexes) const;

    const TListOfStringArray* Lines() const { return FLines.get(); }
    const TStringDynArray& Header() const { return FHeader; }

private:
    void AddLine(const QString& Line);

    std::unique_ptr<TListOfStringArray> FLines;
    bool FInit = false;
    TStringDynArray FHeader;
    QChar FDelim;
};

} // namespace trv
