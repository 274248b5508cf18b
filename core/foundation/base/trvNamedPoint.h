#pragma once

#include <QList>
#include <QString>

namespace trv {

struct TNamedPoint
{
    float X = 0;
    float Y = 0;
    QString Name;

    TNamedPoint() = default;
    TNamedPoint(const QString& NameValue, float XValue, float YValue) : X(XValue), Y(YValue), Name(NameValue)
    {}
};

// Named points (by default longitude and latitude) kept in a small delimited
// text file: a header of the three column names, then one line per point,
// every field between double quotes, coordinates with four decimals in the
// process number format.
class TNamedPointList : public QList<TNamedPoint>
{
public:
    TNamedPointList();
    TNamedPointList(const QString& NameColName, const QString& XColName, const QString& YColName);

    // Replaces the points with those of the file; the three columns are found
    // by name (A to Z folded) and every line must have exactly three values.
    void LoadFromFile(const QString& FileName);
    // Creates or replaces the file (UTF-8 without a byte-order mark, CR LF);
    // a refused write leaves the earlier file (trv::ReplaceTextFile).
    void SaveToFile(const QString& FileName) const;

    QString NameColName;
    QString XColName;
    QString YColName;
};

} // namespace trv
