#pragma once

#include "idFileErrors.h"
#include "trmType.h"
#include "trvSysUtils.h"
#include "trvType.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace idl {

// The documentation (".dvc") of an Idrisi vector file.
class TVectorHeader
{
public:
    QString RefSystem() const { return FRefSystem; }
    void SetRefSystem(const QString& v) { FRefSystem = v; }
    float UnitDist() const { return FUnitDist; }
    void SetUnitDist(float v) { FUnitDist = v; }
    QString IDType() const { return FIDType; }
    void SetIDType(const QString& v) { FIDType = v; }
    QString RefUnits() const { return FRefUnits; }
    void SetRefUnits(const QString& v) { FRefUnits = v; }
    QString Resolution() const { return FResolution; }
    void SetResolution(const QString& v) { FResolution = v; }
    QString PosNError() const { return FPosNError; }
    void SetPosNError(const QString& v) { FPosNError = v; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    float MaxX() const { return FMaxX; }
    void SetMaxX(float v) { FMaxX = v; }
    float MaxY() const { return FMaxY; }
    void SetMaxY(float v) { FMaxY = v; }
    QString ObjectType() const { return FObjType; }
    void SetObjectType(const QString& v) { FObjType = v; }
    QString FileType() const { return FFileType; }
    void SetFileType(const QString& v) { FFileType = v; }
    float MinX() const { return FMinX; }
    void SetMinX(float v) { FMinX = v; }
    float MinY() const { return FMinY; }
    void SetMinY(float v) { FMinY = v; }
    // The decimal separator of the numbers the stream and file forms write
    // and read; null (the default) follows the process number format at
    // the time. Reading keeps it.
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar v) { FDecimalSeparator = v; }

    bool IsLatLon() const;
    trm::TLayerType LayerType() const;
    void SetLayerType(trm::TLayerType value);

    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream) const;
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

private:
    QString FRefSystem;
    float FUnitDist = 0;
    QString FIDType;
    QString FRefUnits;
    QString FResolution;
    QString FPosNError;
    QString FTitle;
    float FMaxX = 0;
    float FMaxY = 0;
    QString FObjType;
    QString FFileType;
    float FMinX = 0;
    float FMinY = 0;
    QChar FDecimalSeparator;
};

class TGeoPoint
{
public:
    TGeoPoint() = default;
    TGeoPoint(float xIn, float yIn) : FX(xIn), FY(yIn) {}
    float X() const { return FX; }
    void SetX(float v) { FX = v; }
    float Y() const { return FY; }
    void SetY(float v) { FY = v; }

private:
    float FX = 0;
    float FY = 0;
};

// One feature: a point list. A polygon holds its outer ring first; each
// point (0, 0) after it starts a hole ring.
class TFeature
{
public:
    explicit TFeature(float id_In) : Id(id_In) {}

    void AddPoint(float x, float y) { FPoints.emplace_back(x, y); }
    const TGeoPoint& GetPoint(int32_t ind) const;
    int32_t GetCount() const { return int32_t(FPoints.size()); }
    int32_t Count() const { return GetCount(); }
    void Clear() { FPoints.clear(); }
    bool Selected() const { return FSelected; }
    void SetSelected(bool v) { FSelected = v; }

private:
    std::vector<TGeoPoint> FPoints;
    bool FSelected = false;

public:
    float Id = 0;
    int32_t NumOfHoles = 0;
};

// An Idrisi vector file: features with their documentation.
class TVector
{
public:
    TVector();
    explicit TVector(trm::TLayerType layerTypeIn);
    static std::unique_ptr<TVector> Open(const QString& vectorFN);

    TVectorHeader* Header() const { return FHeader.get(); }
    void SetHeader(std::unique_ptr<TVectorHeader> header);

    void LoadFromFile(const QString& FileName);
    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream);
    void SaveToFile(const QString& FileName);
    void Save();
    void SaveAs(const QString& fileNameIn);

    void AddFeature(std::unique_ptr<TFeature> feature);
    TFeature* GetFeature(int32_t ind) const;
    int32_t GetCount() const { return int32_t(FFeatures.size()); }
    int32_t Count() const { return GetCount(); }
    void Clear() { FFeatures.clear(); }

    void SelectFeature(int32_t nFeature);
    void SelectAll();
    void ClearSelect();
    int32_t FindNearest(float x, float y) const;
    int32_t SelectNearest(float x, float y);
    bool PointInPoly(float x, float y, int32_t ind) const;
    double CalcArea(const TFeature& Polygon) const;
    trv::TFloatPoint CalcCentroid(const TFeature& Polygon) const;

private:
    void ReadBinary(QIODevice& Stream);
    void ReadAscii(QIODevice& Stream);
    void AddReadPoint(TFeature& feature, float x, float y) const;

    std::vector<std::unique_ptr<TFeature>> FFeatures;
    std::unique_ptr<TVectorHeader> FHeader;

public:
    trm::TLayerType LayerType = trm::ltNull;
    float MinX = 0;
    float MaxX = 0;
    float MinY = 0;
    float MaxY = 0;
    QString FileName;
    bool WrittenTo = false;
    // The decimal separator of the vector data as the stream and file forms
    // write and read it; null (the default) follows the process number
    // format at the time. The header has its own.
    QChar DecimalSeparator;
};

} // namespace idl
