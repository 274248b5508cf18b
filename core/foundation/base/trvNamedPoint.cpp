/*
 * Keeps a list of named points in step with a quoted text file. Loading finds the three columns
 * through the header line and turns each later line into a point, while saving writes that header
 * and the points back. Both directions use the decimal separator of FormatSettings(), so a file
 * has to be read under the separator it was written with.
 */
#include "trvNamedPoint.h"

#include "trvCSV.h"
#include "trvSysUtils.h"
#include "trvTextFile.h"

namespace trv {

namespace {

QString CoordinateText(float value)
{
    QString text = QString::asprintf("%.4f", double(value));
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

} // namespace

TNamedPointList::TNamedPointList()
    : TNamedPointList(QStringLiteral("NAME"), QStringLiteral("LON"), QStringLiteral("LAT"))
{}

TNamedPointList::TNamedPointList(const QString& NameColName, const QString& XColName, const QString& YColName)
    : NameColName(NameColName), XColName(XColName), YColName(YColName)
{}

void TNamedPointList::LoadFromFile(const QString& FileName)
{
    // The old points go before the file is opened, so a load that raises leaves only the points
    // read up to then.
    clear();
    const std::unique_ptr<TCSVReader> reader = TCSVReader::FromFile(FileName, QLatin1Char(','));
    TIntegerArray indexes;
    reader->GetColumnIndexes({NameColName, XColName, YColName}, indexes);
    const TListOfStringArray& lines = *reader->Lines();
    for (size_t i = 1; i < lines.size(); ++i) {
        const TStringDynArray& values = lines[i];
        float x = 0, y = 0;
        if (!TryStrToFloat(values[indexes[1]], x) || !TryStrToFloat(values[indexes[2]], y)) {
            // Raise the conversion's own error for the text that failed.
            StrToFloat(values[indexes[1]]);
            StrToFloat(values[indexes[2]]);
        }
        append(TNamedPoint(values[indexes[0]], x, y));
    }
}

void TNamedPointList::SaveToFile(const QString& FileName) const
{
    ReplaceTextFile(
        FileName,
        [this](TTextFileWriter& writer) {
            writer.WriteLineFmt("\"%s\",\"%s\",\"%s\"", NameColName, XColName, YColName);
            for (const TNamedPoint& point : *this)
                writer.WriteLineFmt("\"%s\",\"%s\",\"%s\"", point.Name, CoordinateText(point.X),
                                    CoordinateText(point.Y));
        },
        QStringConverter::Utf8, false);
}

} // namespace trv
