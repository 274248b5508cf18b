#pragma once

#include "trvSysUtils.h"
#include "trvType.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace trv {

class EGridException : public Exception
{
public:
    using Exception::Exception;
};

// True when the value is to be removed.
using TFloatFilterFunction = std::function<bool(float Value, void* Param)>;

// 32-bit floats indexed from a movable first index (Base, 1 after creation).
class TFloatArray
{
public:
    // nItems < 1 raises EGridException.
    explicit TFloatArray(int32_t nItems);

    int32_t Base() const { return fBase; }
    void SetBase(int32_t Value);
    int32_t Last() const { return fLast; }
    int32_t Count() const { return fCount; }
    int32_t GraphInc() const { return fGraphInc; }
    void SetGraphInc(int32_t Value) { fGraphInc = Value; }

    float GetFloat(int32_t Index) const;
    void WriteFloat(int32_t Index, float Value);
    void SetSize(int32_t BaseIn, int32_t nItems, bool DoCopy);
    // Copies the first min(Count, CopyTo.Count) values position by position.
    void Copy(TFloatArray& CopyTo) const;
    // Copies as many values as the caller's array holds (at most Count).
    void CopyToArray(std::span<float> Dest) const;
    // Positions count from 0 in both arrays.
    void CopyFrom(std::span<const float> Source, int32_t SourceStart, int32_t DestStart, int32_t Count);
    TSingleArray GetRange(int32_t StartIndex, int32_t EndIndex) const;
    TSingleArray GetValues(int32_t StartIndex, int32_t Count) const;
    TSingleArray ToArray() const { return Buffer; }
    void GetMinAndMax(float& Min, float& Max) const;
    void Sort();
    // Sorts in place; element i of the result is the former position (1-based)
    // of the value now at position i.
    std::unique_ptr<TFloatArray> IndexSort();
    void Reverse();
    // The values outside Min..Max, or nullptr when none is left.
    std::unique_ptr<TFloatArray> Clean(float Min, float Max) const;
    void Filter(const TFloatFilterFunction& FilterFunc, void* Param);
    // Lines "%d %f" (index, value with two decimals in the process format).
    void SaveToFile(const QString& FileName) const;
    // "Index,Value", then one "index,value" line per element.
    void SaveToCSVFile(const QString& FileName) const;

    // The elements; index i lies at position i - Base.
    TFloatBuffer Buffer;

private:
    int32_t fBase = 1;
    int32_t fLast = 0;
    int32_t fCount = 0;
    int32_t fGraphInc = 1;
};

class TIntArray
{
public:
    // nItems 0 (or less) gives an array without elements.
    explicit TIntArray(int32_t nItems);

    int32_t Base() const { return fBase; }
    void SetBase(int32_t Value);
    int32_t Last() const { return fLast; }
    int32_t Count() const { return fCount; }

    int32_t GetInt(int32_t Index) const;
    void WriteInt(int32_t Index, int32_t Value);
    void SetSize(int32_t BaseIn, int32_t nItems, bool DoCopy);
    void Copy(TIntArray& CopyTo) const;
    void CopyToArray(std::span<int32_t> Dest) const;
    void GetMinAndMax(int32_t& Min, int32_t& Max) const;
    // Copies into SortTo (unless it is this array), then sorts SortTo.
    void Sort(TIntArray& SortTo) const;
    // The values outside Min..Max; an empty array with Base 0 when none is left.
    std::unique_ptr<TIntArray> Clean(int32_t Min, int32_t Max) const;

    TIntBuffer Buffer;

private:
    int32_t fBase = 1;
    int32_t fLast = 0;
    int32_t fCount = 0;
};

// Cells addressed (X, Y) from movable first indexes, stored row by row.
class TAbstractGrid
{
public:
    // Xnum or Ynum below 1 raises EGridException.
    TAbstractGrid(int32_t Xnum, int32_t Ynum);
    virtual ~TAbstractGrid();
    TAbstractGrid(const TAbstractGrid&) = delete;
    TAbstractGrid& operator=(const TAbstractGrid&) = delete;

    int32_t BaseX() const { return fBaseX; }
    void SetBaseX(int32_t Value);
    int32_t BaseY() const { return fBaseY; }
    void SetBaseY(int32_t Value);
    int32_t LastX() const { return fLastX; }
    int32_t LastY() const { return fLastY; }
    int32_t CountX() const { return fCountX; }
    int32_t CountY() const { return fCountY; }

    int64_t Index(int32_t X, int32_t Y) const
    {
        return static_cast<int64_t>(Y - fBaseY) * fCountX + (X - fBaseX);
    }
    void CheckBounds(int32_t X, int32_t Y) const;
    // Zeroed memory of RecSize bytes per cell, owned by the grid.
    virtual void AllocateMem(int32_t RecSize);
    // Cells in memory the grid does not own.
    void AllocateMem(void* index);

    int64_t MemReq = 0;
    void* Buffer = nullptr;

protected:
    int32_t fBaseX = 1;
    int32_t fBaseY = 1;
    int32_t fLastX;
    int32_t fLastY;
    int32_t fCountX;
    int32_t fCountY;
};

class TFloatGrid : public TAbstractGrid
{
public:
    TFloatGrid(int32_t Xnum, int32_t Ynum);

    // Outside the grid raises EGridException (CheckBounds).
    float Get(int32_t X, int32_t Y) const;
    void Put(int32_t X, int32_t Y, float Value);
    void Initialise(float inival);
    void Copy(TFloatGrid* GridOut) const;
    void FlipVert();
    void FlipHoriz();
    std::unique_ptr<TFloatArray> ColToFloatArray(int32_t Col) const;
    std::unique_ptr<TFloatArray> RowToFloatArray(int32_t Row) const;

private:
    TFloatBuffer fmem;
};

class TDoubleGrid : public TAbstractGrid
{
public:
    TDoubleGrid(int32_t Xnum, int32_t Ynum);

    double Get(int32_t X, int32_t Y) const;
    void Put(int32_t X, int32_t Y, double Value);
    void Initialise();
    void Copy(TDoubleGrid* GridOut) const;
    std::unique_ptr<TFloatArray> ColToFloatArray(int32_t Col) const;
    std::unique_ptr<TFloatArray> RowToFloatArray(int32_t Row) const;

private:
    TDoubleBuffer fmem;
};

// Owns the objects in its cells: destroying the grid deletes them.
class TObjectGrid : public TAbstractGrid
{
public:
    TObjectGrid(int32_t Xnum, int32_t Ynum);
    ~TObjectGrid() override;

    QObject* Get(int32_t X, int32_t Y) const;
    // Does not delete an object it replaces.
    void Put(int32_t X, int32_t Y, QObject* Value);
    // GridOut receives the same references.
    void Copy(TObjectGrid* GridOut) const;
    // Empties every cell without deleting.
    void Initialise();

private:
    std::vector<QObject*> fmem;
};

class TCube : public TAbstractGrid
{
public:
    TCube(int32_t Xnum, int32_t Ynum, int32_t Znum);

    int32_t BaseZ() const { return fBaseZ; }
    void SetBaseZ(int32_t Base);
    int32_t LastZ() const { return fLastZ; }
    int32_t CountZ() const { return fCountZ; }

    void CheckBounds(int32_t X, int32_t Y, int32_t Z) const;
    int64_t Index(int32_t X, int32_t Y, int32_t Z) const
    {
        return TAbstractGrid::Index(X, Y) + static_cast<int64_t>(Z - fBaseZ) * fCountX * fCountY;
    }
    float Get(int32_t X, int32_t Y, int32_t Z) const;
    void Put(int32_t X, int32_t Y, int32_t Z, float Value);
    void Initialise();
    void Copy(TCube* CubeOut) const;

private:
    TFloatBuffer fmem;
    int32_t fBaseZ = 1;
    int32_t fLastZ;
    int32_t fCountZ;
};

// Points indexed from 1.
class TPoint3DArray
{
public:
    explicit TPoint3DArray(int32_t nItems);

    TPoint3D GetPoint(int32_t Index) const { return Buffer.at(Index - 1); }
    void WritePoint(int32_t Index, const TPoint3D& DataPoint) { Buffer.at(Index - 1) = DataPoint; }

    int32_t Count = 0;
    int32_t MemReq = 0;
    TPoint3DBuffer Buffer;
};

} // namespace trv
