#pragma once

#include "trmType.h"
#include "trvColor.h"
#include "trvSysUtils.h"
#include "trvType.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace trv {
class IDBFReader;
}

namespace trm {

class EPolygonFileError : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

// One part of one record of a shapefile.
class TSHPPolygon
{
public:
    // The box starts inside out (MinX = Xmax, MaxX = Xmin, ...) so that it
    // becomes the box of the points added within those bounds.
    TSHPPolygon(float Xmin, float Xmax, float Ymin, float Ymax);

    // Appends the point and widens the box (compared in 64 bits, stored in 32).
    void AddXY(double x, double y);
    // trv::Exception "Index out of range" outside 0 .. PointCount - 1.
    trv::TDoublePoint GetPoint(int index) const;
    int PointCount() const { return static_cast<int>(FPoints.size()); }
    const trv::TDoublePoints& Points() const { return FPoints; }

    // 1 inside, -1 outside, 0 on the boundary.
    int8_t PointInPoly(const trv::TFloatPoint& point) const;
    // True when the ring runs clockwise (negative signed area).
    bool ClockWise() const;

    int32_t Id() const { return FID; }
    void SetId(int32_t V) { FID = V; }
    int32_t Rec() const { return FRec; }
    void SetRec(int32_t V) { FRec = V; }
    int32_t Count() const { return FCount; }
    void SetCount(int32_t V) { FCount = V; }
    double Z() const { return FZ; }
    void SetZ(double V) { FZ = V; }
    bool Closed() const { return FClosed; }
    void SetClosed(bool V) { FClosed = V; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool V) { FSelected = V; }
    const QString& Text() const { return FText; }
    void SetText(const QString& V) { FText = V; }

    // The texts of the record's attribute row, one per table field.
    QStringList FieldValues;
    float MinX, MaxX, MinY, MaxY;

private:
    trv::TDoublePoints FPoints;
    int32_t FID = 0;
    int32_t FRec = 0;
    int32_t FCount = 0;
    double FZ = 0;
    bool FClosed = false;
    bool FSelected = false;
    QString FText;
};

// A whole shapefile as a flat list of shapes, one per part of each record.
class TPolyMap
{
public:
    using TPolygons = std::vector<std::unique_ptr<TSHPPolygon>>;

    static constexpr int32_t MaxParts = 10000;

    TPolyMap();

    // Reads shapeFN (".shp" added when it has no extension) with its ".shx"
    // and, when there is one, its ".dbf" (extensions matched without regard
    // to case).
    static std::unique_ptr<TPolyMap> Open(const QString& shapeFN, trv::TColor aColor);
    // The same with the caller's attribute reader (nullptr for none), which
    // the map neither keeps nor frees.
    static std::unique_ptr<TPolyMap> Open(const QString& shapeFN, trv::TColor aColor,
                                          trv::IDBFReader* DBFReader);

    TSHPPolygon* AddShape();
    // trv::Exception "Index out of range" outside 0 .. ShapeCount - 1.
    TSHPPolygon* GetShape(int index) const;
    int ShapeCount() const { return static_cast<int>(FShapes.size()); }

    void ClearSelect();
    // EPolygonFileError "Index out of range" outside 0 .. ShapeCount - 1.
    void SelectPolygon(int nPolygon);

    QString GetFieldName(int Index) const { return FFieldNames.at(Index); }
    int FieldCount() const { return static_cast<int>(FFieldNames.size()); }

    // Signed area (clockwise outer rings positive); points at (0, 0) start
    // the holes. EPolygonFileError with fewer than three points.
    static float CalcArea(const TSHPPolygon& Polygon);
    static trv::TFloatPoint CalcCentroid(const TSHPPolygon& Polygon);

    int32_t RecordNum() const { return FRecordNum; }
    void SetRecordNum(int32_t V) { FRecordNum = V; }
    TLayerType PolyType() const { return FPolyType; }
    void SetPolyType(TLayerType V) { FPolyType = V; }
    trv::TColor PolyColor() const { return FPolyColor; }
    void SetPolyColor(trv::TColor V) { FPolyColor = V; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    const QString& FileName() const { return FFileName; }
    int32_t LayerIdx() const { return FLayerIdx; }
    void SetLayerIdx(int32_t V) { FLayerIdx = V; }

    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    // The number of parts of each record (0 for null records).
    trv::TIntegerArray polyrecs;

private:
    void Read(const QString& shapeFN, trv::IDBFReader* DBFReader);
    void ReadFiles(trv::IDBFReader* DBFReader);

    int32_t FRecordNum = 0;
    TPolygons FShapes;
    TLayerType FPolyType = ltNull;
    trv::TColor FPolyColor{};
    bool FVisible = false;
    QString FFileName;
    QStringList FFieldNames;
    int32_t FLayerIdx = 0;
};

} // namespace trm
