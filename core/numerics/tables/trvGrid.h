#pragma once

#include "trvSysUtils.h"
#include "trvType.h"

#include <QObject>
#include <QString>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace trv {

class EGridException : public Exception
{
public:
    using Exception::Exception;
};

// True when the value is to be removed.
using TFloatFilterFunction = std::function<bool(float Value, void* Param)>;

// Elements indexed from a movable first index (Base, 1 after creation). The
// float and integer arrays share this; each names itself in its messages.
template <typename T> class TBasedArray
{
public:
    int32_t Base() const { return fBase; }
    void SetBase(int32_t Value)
    {
        fBase = Value;
        fLast = fBase + fCount - 1;
    }
    int32_t Last() const { return fLast; }
    int32_t Count() const { return fCount; }

    // Copies the first min(Count, CopyTo.Count) values position by position.
    void Copy(TBasedArray& CopyTo) const;
    // Copies as many values as the caller's array holds (at most Count).
    void CopyToArray(std::span<T> Dest) const;
    // Leaves Min and Max alone when the array is empty.
    void GetMinAndMax(T& Min, T& Max) const;

    // The elements; index i lies at position i - Base.
    std::vector<T> Buffer;

protected:
    TBasedArray() = default;
    ~TBasedArray() = default;

    // Index outside Base..Last raises EGridException with Operation as its
    // first line.
    const T& At(int32_t Index, const char* Operation) const;
    T& At(int32_t Index, const char* Operation);
    // Resizing with DoCopy an array without elements raises with UninitialisedMessage.
    void Resize(int32_t BaseIn, int32_t nItems, bool DoCopy, const char* UninitialisedMessage);
    void SetElements(std::vector<T> Values, int32_t BaseIn);

    int32_t fBase = 1;
    int32_t fLast = 0;
    int32_t fCount = 0;
};

extern template class TBasedArray<float>;
extern template class TBasedArray<int32_t>;

// 32-bit floats indexed from a movable first index.
class TFloatArray : public TBasedArray<float>
{
public:
    // nItems < 1 raises EGridException.
    explicit TFloatArray(int32_t nItems);

    int32_t GraphInc() const { return fGraphInc; }
    void SetGraphInc(int32_t Value) { fGraphInc = Value; }

    float GetFloat(int32_t Index) const { return At(Index, "Index out of bounds in TFloatArray.GetFloat"); }
    void WriteFloat(int32_t Index, float Value)
    {
        At(Index, "Index out of bounds in TFloatArray.WriteFloat") = Value;
    }
    void SetSize(int32_t BaseIn, int32_t nItems, bool DoCopy)
    {
        Resize(BaseIn, nItems, DoCopy, "Can't resize and copy an uninitialised TFloatArray");
    }
    // Positions count from 0 in both arrays.
    void CopyFrom(std::span<const float> Source, int32_t SourceStart, int32_t DestStart, int32_t Count);
    TSingleArray GetRange(int32_t StartIndex, int32_t EndIndex) const;
    TSingleArray GetValues(int32_t StartIndex, int32_t Count) const;
    TSingleArray ToArray() const { return Buffer; }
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

private:
    int32_t fGraphInc = 1;
};

class TIntArray : public TBasedArray<int32_t>
{
public:
    // nItems 0 (or less) gives an array without elements.
    explicit TIntArray(int32_t nItems);

    int32_t GetInt(int32_t Index) const { return At(Index, "Index out of bounds in TIntArray.GetInt"); }
    void WriteInt(int32_t Index, int32_t Value)
    {
        At(Index, "Index out of bounds in TIntArray.WriteInt") = Value;
    }
    void SetSize(int32_t BaseIn, int32_t nItems, bool DoCopy)
    {
        Resize(BaseIn, nItems, DoCopy, "Can't resize and copy an uninitialised TIntArray");
    }
    // Copies into SortTo (unless it is this array), then sorts SortTo.
    void Sort(TIntArray& SortTo) const;
    // The values outside Min..Max; an empty array with Base 0 when none is left.
    std::unique_ptr<TIntArray> Clean(int32_t Min, int32_t Max) const;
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

// A grid whose cells are values of T, held by the grid.
template <typename T> class TCellGrid : public TAbstractGrid
{
public:
    // Outside the grid raises EGridException (CheckBounds).
    T Get(int32_t X, int32_t Y) const
    {
        CheckBounds(X, Y);
        return fmem[Index(X, Y)];
    }
    void Put(int32_t X, int32_t Y, T Value)
    {
        CheckBounds(X, Y);
        fmem[Index(X, Y)] = Value;
    }
    // Copies the cells position by position, as many as both grids hold.
    void Copy(TCellGrid* GridOut) const
    {
        if (GridOut)
            std::copy_n(fmem.begin(), std::min(fmem.size(), GridOut->fmem.size()), GridOut->fmem.begin());
    }

protected:
    TCellGrid(int32_t Xnum, int32_t Ynum)
        : TAbstractGrid(Xnum, Ynum), fmem(static_cast<size_t>(Xnum) * Ynum, T{})
    {
        AllocateMem(static_cast<void*>(fmem.data()));
    }
    void Fill(T Value) { std::fill(fmem.begin(), fmem.end(), Value); }
    // A column or row as floats (cells converted to 32-bit floats).
    std::unique_ptr<TFloatArray> ColumnAsFloats(int32_t Col) const;
    std::unique_ptr<TFloatArray> RowAsFloats(int32_t Row) const;

    std::vector<T> fmem;
};

extern template class TCellGrid<float>;
extern template class TCellGrid<double>;

class TFloatGrid : public TCellGrid<float>
{
public:
    TFloatGrid(int32_t Xnum, int32_t Ynum) : TCellGrid(Xnum, Ynum) {}

    void Initialise(float inival) { Fill(inival); }
    void FlipVert();
    void FlipHoriz();
    std::unique_ptr<TFloatArray> ColToFloatArray(int32_t Col) const { return ColumnAsFloats(Col); }
    std::unique_ptr<TFloatArray> RowToFloatArray(int32_t Row) const { return RowAsFloats(Row); }
};

class TDoubleGrid : public TCellGrid<double>
{
public:
    TDoubleGrid(int32_t Xnum, int32_t Ynum) : TCellGrid(Xnum, Ynum) {}

    void Initialise() { Fill(0.0); }
    std::unique_ptr<TFloatArray> ColToFloatArray(int32_t Col) const { return ColumnAsFloats(Col); }
    std::unique_ptr<TFloatArray> RowToFloatArray(int32_t Row) const { return RowAsFloats(Row); }
};

// Owns the objects in its cells: destroying the grid deletes them. Put does
// not delete an object it replaces; Copy gives GridOut the same references.
class TObjectGrid : public TCellGrid<QObject*>
{
public:
    TObjectGrid(int32_t Xnum, int32_t Ynum) : TCellGrid(Xnum, Ynum) {}
    ~TObjectGrid() override;

    // Empties every cell without deleting.
    void Initialise() { Fill(nullptr); }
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
