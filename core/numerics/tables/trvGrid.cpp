/*
 * Implements arrays and grids whose first index can be moved without moving the stored values.
 * Public indexes are checked against the range from base to last and then turned into zero-based
 * positions in a flat buffer, so changing a base only relabels the elements. The last index is
 * derived from base and count, which is why the code that changes a count sets the base again
 * afterwards. Sorting, cleaning and file output of arrays work on buffer positions directly. Grids
 * keep their cells in a vector and register its address with TAbstractGrid, which frees only
 * memory it allocated itself.
 */
#include "trvGrid.h"

#include "trvFileReplacer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace trv {

namespace {

[[noreturn]] void RaiseIndex(const char* Operation, const char* Label, int32_t Index)
{
    // The message has two lines split by a carriage return: the operation, then for example "Index
    // = 11".
    throw EGridException(QString::fromLatin1(Operation) + QChar(13) + QString::fromLatin1(Label) +
                         QString::number(Index));
}

// "%f" of the platform: two decimals, the process decimal separator.
QString FixedTwo(float Value)
{
    QString text = QString::asprintf("%.2f", static_cast<double>(Value));
    // QString::asprintf writes "." whatever the locale, so this replacement is what brings in the
    // process setting. No thousands separators are produced, so the only "." is the decimal point.
    text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return text;
}

void WriteLines(const QString& FileName, const QStringList& Lines)
{
    // The whole content is put together in memory, in the local 8-bit encoding and with a line end
    // after the last line too, before the target file is touched.
    QByteArray bytes;
    for (const QString& line : Lines)
        bytes += line.toLocal8Bit() + "\r\n";
    ReplaceFile(FileName, bytes);
}

// Heapsort of elements 1..N of A (A[0] unused), by Less; the largest goes to
// the end one by one after the heap is built by sifting down from the middle.
template <typename T, typename Less> void HeapSort(std::vector<T>& A, size_t N, Less less)
{
    // This guard is needed for the loop to end: with N = 1 the count ir would drop from 1 to 0,
    // miss the test for 1 and wrap around.
    if (N < 2)
        return;
    size_t l = (N >> 1) + 1;
    size_t ir = N;
    for (;;) {
        T rra;
        // While l is above 1 the heap is still being built, from the middle down to element 1.
        // After that each pass takes the last open element, puts the largest in its place and
        // shrinks the heap. For 3, 1, 2 the build leaves 3 on top; the next passes place 3, then
        // 2, and 1 stays in A[1].
        if (l > 1) {
            rra = A[--l];
        } else {
            rra = A[ir];
            A[ir] = A[1];
            if (--ir == 1) {
                A[1] = rra;
                break;
            }
        }
        size_t i = l;
        size_t j = l + l;
        while (j <= ir) {
            // Picks the larger child. The test j < ir comes first, because element ir + 1 is
            // either already sorted or past the end.
            if (j < ir && less(A[j], A[j + 1]))
                ++j;
            if (less(rra, A[j])) {
                A[i] = A[j];
                i = j;
                j <<= 1;
            } else {
                break;
            }
        }
        A[i] = rra;
    }
}

} // namespace

// ---------------------------------------------------------------------------

template <typename T> const T& TBasedArray<T>::At(int32_t Index, const char* Operation) const
{
    // An array without elements has fLast = fBase - 1, so every index fails here and the buffer is
    // not read.
    if (Index < fBase || Index > fLast)
        RaiseIndex(Operation, "Index = ", Index);
    return Buffer[Index - fBase];
}

template <typename T> T& TBasedArray<T>::At(int32_t Index, const char* Operation)
{
    // Shares the checked lookup of the const version; the cast is allowed because this overload
    // runs only on a non-const array.
    return const_cast<T&>(std::as_const(*this).At(Index, Operation));
}

template <typename T>
void TBasedArray<T>::Resize(int32_t BaseIn, int32_t nItems, bool DoCopy, const char* UninitialisedMessage)
{
    if (DoCopy && Buffer.empty())
        throw EGridException(QString::fromLatin1(UninitialisedMessage));
    // A negative size counts as zero. With DoCopy the values keep their positions, not their
    // indexes, and added elements are zero; without it all elements become zero.
    const size_t n = nItems > 0 ? static_cast<size_t>(nItems) : 0;
    if (DoCopy)
        Buffer.resize(n, T{});
    else
        Buffer.assign(n, T{});
    fCount = static_cast<int32_t>(Buffer.size());
    // Must follow the new fCount, since SetBase computes fLast from it.
    SetBase(BaseIn);
}

template <typename T> void TBasedArray<T>::SetElements(std::vector<T> Values, int32_t BaseIn)
{
    Buffer = std::move(Values);
    fCount = static_cast<int32_t>(Buffer.size());
    SetBase(BaseIn);
}

template <typename T> void TBasedArray<T>::Copy(TBasedArray& CopyTo) const
{
    // The target is not resized and both bases are ignored, so the first value goes to the first
    // place even if the arrays number their elements differently.
    std::copy_n(Buffer.begin(), std::min(fCount, CopyTo.fCount), CopyTo.Buffer.begin());
}

template <typename T> void TBasedArray<T>::CopyToArray(std::span<T> Dest) const
{
    std::copy_n(Buffer.begin(), std::min<size_t>(Buffer.size(), Dest.size()), Dest.begin());
}

template <typename T> void TBasedArray<T>::GetMinAndMax(T& Min, T& Max) const
{
    if (Buffer.empty())
        return;
    Min = Buffer[0];
    Max = Buffer[0];
    for (T v : Buffer) {
        if (v < Min)
            Min = v;
        else if (v > Max)
            Max = v;
    }
}

// The member templates are defined in this source file and the header declares these two
// instantiations extern, so another element type needs its own line here and there.
template class TBasedArray<float>;
template class TBasedArray<int32_t>;

// ---------------------------------------------------------------------------

TFloatArray::TFloatArray(int32_t nItems)
{
    if (nItems < 1)
        throw EGridException(QStringLiteral("Can't create a float array with a dimension less than 1"));
    SetElements(TSingleArray(nItems, 0.0f), 1);
}

void TFloatArray::CopyFrom(std::span<const float> Source, int32_t SourceStart, int32_t DestStart,
                           int32_t Count)
{
    // Computed in 64 bits so that a large start plus Count cannot overflow and pass the checks
    // below.
    const int64_t sourceEnd = static_cast<int64_t>(SourceStart) + Count - 1;
    const int64_t destEnd = static_cast<int64_t>(DestStart) + Count - 1;
    if (SourceStart < 0 || sourceEnd > static_cast<int64_t>(Source.size()) - 1)
        throw Exception(QStringLiteral("Size error in source buffer"));
    // The message ends with the last valid position and the one asked for: 10 elements, DestStart
    // 8 and Count 5 give "9/12".
    if (DestStart < 0 || destEnd > static_cast<int64_t>(Buffer.size()) - 1)
        throw Exception(QStringLiteral("Size error is destination buffer") + QChar(13) + QChar(10) +
                        QString::number(static_cast<int64_t>(Buffer.size()) - 1) + QLatin1Char('/') +
                        QString::number(destEnd));
    if (Count > 0)
        std::copy_n(Source.begin() + SourceStart, Count, Buffer.begin() + DestStart);
}

// Both ends are included, so GetRange(3, 5) equals GetValues(3, 3). An end before the start gives
// an empty result, and an index outside the array raises through GetFloat.
TSingleArray TFloatArray::GetRange(int32_t StartIndex, int32_t EndIndex) const
{
    TSingleArray values;
    for (int32_t i = StartIndex; i <= EndIndex; ++i)
        values.push_back(GetFloat(i));
    return values;
}

TSingleArray TFloatArray::GetValues(int32_t StartIndex, int32_t Count) const
{
    TSingleArray values;
    for (int32_t i = 0; i < Count; ++i)
        values.push_back(GetFloat(StartIndex + i));
    return values;
}

void TFloatArray::Sort()
{
    if (Buffer.size() <= 50) {
        // Straight insertion keeps equal values in their order.
        for (size_t j = 1; j < Buffer.size(); ++j) {
            const float a = Buffer[j];
            size_t i = j;
            while (i > 0 && Buffer[i - 1] > a) {
                Buffer[i] = Buffer[i - 1];
                --i;
            }
            Buffer[i] = a;
        }
        return;
    }
    // HeapSort counts from 1, so the values are copied one place up, leaving a[0] unused, and
    // copied back afterwards.
    std::vector<float> a(Buffer.size() + 1);
    std::copy(Buffer.begin(), Buffer.end(), a.begin() + 1);
    HeapSort(a, Buffer.size(), [](float x, float y) { return x < y; });
    std::copy(a.begin() + 1, a.end(), Buffer.begin());
}

// Each value travels through the sort with its old position. Values 30, 10, 20 become 10, 20, 30
// and the result holds 2, 3, 1. These positions count from 1 whatever Base is, and equal values
// may come out in either order, because heapsort is not stable.
std::unique_ptr<TFloatArray> TFloatArray::IndexSort()
{
    struct Pair
    {
        float value = 0;
        float position = 0;
    };
    std::vector<Pair> a(Buffer.size() + 1);
    for (size_t i = 0; i < Buffer.size(); ++i)
        a[i + 1] = Pair{Buffer[i], static_cast<float>(i + 1)};
    HeapSort(a, Buffer.size(), [](const Pair& x, const Pair& y) { return x.value < y.value; });
    // The constructor refuses a size below 1, so an empty array is created with one element and
    // then cut to zero by SetSize.
    auto positions = std::make_unique<TFloatArray>(std::max(fCount, 1));
    positions->SetSize(1, fCount, false);
    for (size_t i = 0; i < Buffer.size(); ++i) {
        Buffer[i] = a[i + 1].value;
        positions->Buffer[i] = a[i + 1].position;
    }
    return positions;
}

void TFloatArray::Reverse()
{
    std::reverse(Buffer.begin(), Buffer.end());
}

std::unique_ptr<TFloatArray> TFloatArray::Clean(float Min, float Max) const
{
    TSingleArray kept;
    int32_t firstIndex = 0;
    for (size_t i = 0; i < Buffer.size(); ++i) {
        const float v = Buffer[i];
        // Values inside the limits, both limits included, are dropped. A NaN fails both
        // comparisons and is therefore kept.
        if (Min <= v && v <= Max)
            continue;
        if (kept.empty())
            firstIndex = fBase + static_cast<int32_t>(i);
        kept.push_back(v);
    }
    if (kept.empty())
        return nullptr;
    auto result = std::make_unique<TFloatArray>(static_cast<int32_t>(kept.size()));
    result->Buffer = std::move(kept);
    // Only the first kept value is sure to retain its old index; later ones close up. With Base 1,
    // values 5, 1, 5, 9 and limits 4 to 6, the result has 1 at index 2 and 9 at index 3, though 9
    // was at 4.
    result->SetBase(firstIndex);
    return result;
}

void TFloatArray::Filter(const TFloatFilterFunction& FilterFunc, void* Param)
{
    std::erase_if(Buffer, [&](float v) { return FilterFunc(v, Param); });
    fCount = static_cast<int32_t>(Buffer.size());
    // The base stays the same; the call is there to bring fLast in line with the smaller count.
    SetBase(fBase);
}

void TFloatArray::SaveToFile(const QString& FileName) const
{
    QStringList lines;
    for (int32_t i = 0; i < fCount; ++i)
        lines.append(QString::number(fBase + i) + QLatin1Char(' ') + FixedTwo(Buffer[i]));
    WriteLines(FileName, lines);
}

void TFloatArray::SaveToCSVFile(const QString& FileName) const
{
    QStringList lines{QStringLiteral("Index,Value")};
    for (int32_t i = 0; i < fCount; ++i)
        lines.append(QString::number(fBase + i) + QLatin1Char(',') + FixedTwo(Buffer[i]));
    WriteLines(FileName, lines);
}

// ---------------------------------------------------------------------------

TIntArray::TIntArray(int32_t nItems)
{
    SetElements(TIntBuffer(nItems > 0 ? nItems : 0, 0), 1);
}

void TIntArray::Sort(TIntArray& SortTo) const
{
    // Passing this same array sorts it in place although the method is const, since SortTo is a
    // separate non-const reference.
    if (&SortTo != this)
        Copy(SortTo);
    // Any ascending sort gives the same integers in the same order.
    std::sort(SortTo.Buffer.begin(), SortTo.Buffer.end());
}

std::unique_ptr<TIntArray> TIntArray::Clean(int32_t Min, int32_t Max) const
{
    auto result = std::make_unique<TIntArray>(0);
    int32_t firstIndex = 0;
    for (size_t i = 0; i < Buffer.size(); ++i) {
        const int32_t v = Buffer[i];
        if (Min <= v && v <= Max)
            continue;
        if (result->Buffer.empty())
            firstIndex = fBase + static_cast<int32_t>(i);
        result->Buffer.push_back(v);
    }
    // The values were pushed straight into Buffer, so the count must be brought up to date before
    // SetBase. With nothing kept, Base is 0 and Last is -1.
    result->fCount = static_cast<int32_t>(result->Buffer.size());
    result->SetBase(result->Buffer.empty() ? 0 : firstIndex);
    return result;
}

// ---------------------------------------------------------------------------

TAbstractGrid::TAbstractGrid(int32_t Xnum, int32_t Ynum)
{
    if (Xnum < 1 || Ynum < 1)
        throw EGridException(QStringLiteral("Can't create a grid with a dimension less than 1"));
    // Both bases start at 1, so the last index equals the count.
    fCountX = fLastX = Xnum;
    fCountY = fLastY = Ynum;
}

TAbstractGrid::~TAbstractGrid()
{
    // MemReq above zero marks memory from calloc. Cells held by a derived class's vector have
    // MemReq 0 and are released by that vector.
    if (MemReq > 0)
        std::free(Buffer);
}

// Cells stay where they are and only their X numbers shift: ten columns with base 0 run from 0 to
// 9.
void TAbstractGrid::SetBaseX(int32_t Value)
{
    fBaseX = Value;
    fLastX = fBaseX + fCountX - 1;
}

void TAbstractGrid::SetBaseY(int32_t Value)
{
    fBaseY = Value;
    fLastY = fBaseY + fCountY - 1;
}

void TAbstractGrid::CheckBounds(int32_t X, int32_t Y) const
{
    if (X < fBaseX || X > fLastX)
        RaiseIndex("Index out of bounds in TAbstractGrid.CheckBounds", "X = ", X);
    if (Y < fBaseY || Y > fLastY)
        RaiseIndex("Index out of bounds in TAbstractGrid.CheckBounds", "Y = ", Y);
}

void TAbstractGrid::AllocateMem(int32_t RecSize)
{
    if (MemReq > 0)
        std::free(Buffer);
    // The cast makes the whole product 64-bit: 8 bytes for 20000 by 20000 cells is 3.2 billion,
    // too much for an int32_t.
    MemReq = static_cast<int64_t>(RecSize) * fCountX * fCountY;
    Buffer = MemReq > 0 ? std::calloc(static_cast<size_t>(MemReq), 1) : nullptr;
    if (MemReq > 0 && !Buffer)
        throw std::bad_alloc();
    // A negative RecSize allocates nothing, and MemReq is reset so that it reports no memory.
    if (MemReq < 0)
        MemReq = 0;
}

void TAbstractGrid::AllocateMem(void* index)
{
    if (MemReq > 0)
        std::free(Buffer);
    // The caller keeps ownership and must keep the memory alive while Buffer is used; a block the
    // grid allocated earlier has just been freed.
    Buffer = index;
    MemReq = 0;
}

// ---------------------------------------------------------------------------

void TFloatGrid::FlipVert()
{
    // Rows are read from a copy, because writing in place would overwrite rows still to be read.
    // The mirrored row is first plus last minus y: for rows 1 to 4, row 1 takes row 4. This holds
    // for any base.
    const TFloatBuffer copy = fmem;
    for (int32_t y = fBaseY; y <= fLastY; ++y)
        for (int32_t x = fBaseX; x <= fLastX; ++x)
            fmem[Index(x, y)] = copy[Index(x, fBaseY + fLastY - y)];
}

void TFloatGrid::FlipHoriz()
{
    const TFloatBuffer copy = fmem;
    for (int32_t y = fBaseY; y <= fLastY; ++y)
        for (int32_t x = fBaseX; x <= fLastX; ++x)
            fmem[Index(x, y)] = copy[Index(fBaseX + fLastX - x, y)];
}

template <typename T> std::unique_ptr<TFloatArray> TCellGrid<T>::ColumnAsFloats(int32_t Col) const
{
    auto values = std::make_unique<TFloatArray>(fCountY);
    // Get raises for a column outside the grid. The result counts from 1 whatever the grid's base
    // is, and cells of type double are narrowed to float.
    for (int32_t y = 0; y < fCountY; ++y)
        values->Buffer[y] = static_cast<float>(Get(Col, fBaseY + y));
    return values;
}

template <typename T> std::unique_ptr<TFloatArray> TCellGrid<T>::RowAsFloats(int32_t Row) const
{
    auto values = std::make_unique<TFloatArray>(fCountX);
    for (int32_t x = 0; x < fCountX; ++x)
        values->Buffer[x] = static_cast<float>(Get(fBaseX + x, Row));
    return values;
}

// TObjectGrid's pointer cells are not listed: a full instantiation would include the conversions
// to float, which do not compile for pointers.
template class TCellGrid<float>;
template class TCellGrid<double>;

// ---------------------------------------------------------------------------

TObjectGrid::~TObjectGrid()
{
    // Empty cells are harmless, as deleting a null pointer does nothing. An object must sit in
    // only one cell, or it would be deleted twice.
    for (QObject* object : fmem)
        delete object;
}

// ---------------------------------------------------------------------------

TCube::TCube(int32_t Xnum, int32_t Ynum, int32_t Znum) : TAbstractGrid(Xnum, Ynum)
{
    // Zero or negative Znum gives a cube without layers; fLastZ is then 0, below the base of 1, so
    // every Get and Put raises. Xnum and Ynum were already checked by the base constructor.
    fCountZ = fLastZ = Znum > 0 ? Znum : 0;
    fmem.assign(static_cast<size_t>(Xnum) * Ynum * fCountZ, 0.0f);
    AllocateMem(fmem.data());
}

void TCube::SetBaseZ(int32_t Base)
{
    fBaseZ = Base;
    fLastZ = Base + fCountZ - 1;
}

void TCube::CheckBounds(int32_t X, int32_t Y, int32_t Z) const
{
    // The class name is required, because the three-argument CheckBounds hides the inherited one.
    TAbstractGrid::CheckBounds(X, Y);
    if (Z < fBaseZ || Z > fLastZ)
        RaiseIndex("Index out of bounds in TCube.CheckBounds", "Z = ", Z);
}

float TCube::Get(int32_t X, int32_t Y, int32_t Z) const
{
    CheckBounds(X, Y, Z);
    // Cells lie layer after layer, each stored row by row: in a 10 by 5 cube with bases of 1, cell
    // (1, 1, 2) is at position 50.
    return fmem[Index(X, Y, Z)];
}

void TCube::Put(int32_t X, int32_t Y, int32_t Z, float Value)
{
    CheckBounds(X, Y, Z);
    fmem[Index(X, Y, Z)] = Value;
}

void TCube::Initialise()
{
    std::fill(fmem.begin(), fmem.end(), 0.0f);
}

void TCube::Copy(TCube* CubeOut) const
{
    // Cells are matched by position in memory, not by coordinates, so cubes of different width or
    // height do not line up cell for cell. A null target is ignored.
    if (CubeOut)
        std::copy_n(fmem.begin(), std::min(fmem.size(), CubeOut->fmem.size()), CubeOut->fmem.begin());
}

// ---------------------------------------------------------------------------

TPoint3DArray::TPoint3DArray(int32_t nItems) : Count(nItems > 0 ? nItems : 0), Buffer(Count) {}

} // namespace trv
