#pragma once

#include "trmType.h"
#include "trvSysUtils.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace idl {

class EImageHeaderError : public trv::Exception
{
public:
    explicit EImageHeaderError(const QString& message = QString());
};

// Declared for callers that name it; nothing raises it.
class ERefSystemNotFound : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

// The documentation (".doc") of an Idrisi raster image.
class TImageHeader
{
public:
    TImageHeader();
    TImageHeader(const TImageHeader& Source);
    TImageHeader& operator=(const TImageHeader& Source);

    // A header read from the documentation beside the image file.
    static std::unique_ptr<TImageHeader> Open(const QString& imageFN);

    bool IsLatLon() const { return FIsLatLon; }
    bool IsPlane() const { return FIsPlane; }
    bool RequiresLongitudeTranslation() const { return FIsLatLon && Maxx > 180; }
    QString RefSystem() const { return FRefSystem; }
    void SetRefSystem(const QString& RefSystem);

    void LoadFromFile(const QString& FileName);
    void LoadFromStream(QIODevice& Stream);
    void SaveToFile(const QString& FileName);
    void SaveAs(const QString& imageFN) { SaveToFile(imageFN); }
    void SaveToStream(QIODevice& Stream) const;

    QString GetHeaderText() const;
    QString Text() const { return GetHeaderText(); }

    void SetRange(const trm::TRange& range);
    void Copy(TImageHeader& headerOut) const;
    bool CompareDimensions(const TImageHeader& compareHeader) const;
    bool EqualsBounds(const TImageHeader& Header) const;
    bool PointWithin(float X, float Y) const;

private:
    bool FIsLatLon = false;
    bool FIsPlane = false;
    QString FRefSystem;

public:
    // The decimal separator of the numbers the stream and file forms write
    // and read; null (the default) follows the process number format at
    // the time. Copy keeps the target's own.
    QChar DecimalSeparator;
    QString FileName;
    QString FileTitle;
    QString RefUnits;
    QString ValueUnits;
    QString FlagDef;
    trm::TDataType DataType = trm::TReal;
    trm::TFileType FileType = trm::Ascii;
    int32_t Width = 0;
    int32_t Height = 0;
    float UnitDistance = 1.0f;
    float ResolutionX = 0;
    float ResolutionY = 0;
    float MinValue = 0;
    float MaxValue = 0;
    float Minx = 0;
    float Maxx = 0;
    float Miny = 0;
    float Maxy = 0;
    float FlagValue = 0;
    bool Flag = false;
    QStringList Categories;
    QString Comment;
    QString Lineage;
    QString Completeness;
    QString Consistency;
};

// Great-circle distance in kilometres on a sphere of radius 6371.2 km.
double LatLonDistance(float lat1, float lon1, float lat2, float lon2);
// The header's unit distance in metres, by its reference units.
double UnitDistanceM(const TImageHeader& header);
// Metres in one value unit, by the header's value units.
double ValueUnitsM(const TImageHeader& header);

} // namespace idl
