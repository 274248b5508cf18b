#include "trvDoubleArrayUtils.h"

#include "trvArrayHelpers.h"
#include "trvExceptions.h"
#include "trvFloatUtils.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TRV_SCALED_INTS_AVX2 1
#endif

namespace trv {

namespace {

const QString Op1DTo2D = QStringLiteral("DoubleArray1DTo2DArray");
const QString OpGetDataRect = QStringLiteral("DoubleArrayGetDataRect");
const QString OpCreateJagged = QStringLiteral("DoubleArrayCreateJagged");
const QString OpExtractRect = QStringLiteral("DoubleArrayExtractRect");

// Scaled values are formed in 80-bit precision, as the stored grids were;
// out-of-range products saturate instead of invoking undefined conversions.
int32_t ScaleToInt(double Value, double Scale)
{
    const long double scaled =
        std::nearbyintl(static_cast<long double>(Value) * static_cast<long double>(Scale));
    if (std::isnan(scaled))
        return ScaledIntNoData;
    if (scaled >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

template <typename T> std::vector<T> FromScaled(const TIntegerArray& Values, double Scale, double NoDataValue)
{
    std::vector<T> result;
    result.reserve(Values.size());
    for (int32_t v : Values) {
        if (v == ScaledIntNoData)
            result.push_back(static_cast<T>(NoDataValue));
        else
            result.push_back(static_cast<T>(static_cast<long double>(v) / static_cast<long double>(Scale)));
    }
    return result;
}

// An integer scale S below 2^27 (the packages' 100): a 32-bit integer
// divided by it in double precision rounds to the same float as the 80-bit
// quotient. Unless v / S is a midpoint of two floats (then both quotients are
// exact), it lies more than 1 / (S * 2^25) >= 2^-52 (relative) away from every
// midpoint, and the double, within 2^-53 of it, rounds to the same float.
// The SSE2 division takes a few cycles a cell, the x87 one some twenty.
bool ScaleDividesExactlyForSingles(double Scale)
{
    return Scale >= 1 && Scale < double(1 << 27) && Scale == std::floor(Scale);
}

// The vector loops multiply by the reciprocal of a scale below this.
constexpr double VectorScaleLimit = double(1 << 20);

int32_t ScaledIntAt(const std::byte* In, size_t I)
{
    int32_t v;
    std::memcpy(&v, In + 4 * I, 4);
    return v;
}

// One cell for a scale that ScaleDividesExactlyForSingles accepts: the
// integer divided, the no-data one replaced (no branch).
inline float DividedCell(int32_t V, double Scale, float NoData)
{
    const float quotient = static_cast<float>(double(V) / Scale);
    return V == ScaledIntNoData ? NoData : quotient;
}

#if defined(__SSE2__)
// The vector loops multiply by the reciprocal: a grid has hundreds of
// thousands of cells, and a division costs several cycles where a
// multiplication costs one. For an integer S below VectorScaleLimit, the
// product lies within 2^-52 (relative) of the quotient V / S, while a quotient
// that is not a float midpoint lies at least 2^-25 / S >= 2^-45 (relative)
// from every midpoint (its distance is a nonzero multiple of 1 / S times the
// midpoints' spacing), so the product rounds to the same float. A quotient
// that is a midpoint needs the tie broken exactly, which the product need not
// do (1143768535 times the double nearest 1 / 49 falls just short of the
// midpoint 23342215 and would round to the odd neighbour), and this guard
// keeps every midpoint out of the vector loops:
//
// a midpoint has 25 significant bits, an odd K in (2^24, 2^25) times 2^E.
// When E < 0, V 2^-E = S K with K odd, so 2^-E divides S and |V| = (S / 2^-E)
// K >= K; when E >= 0, |V| = S K 2^E >= K. Either way |V| > 2^24, and cells
// whose integers all lie in [-2^24, 2^24) hold no midpoint. V + 2^24,
// wrapping, lies in [0, 2^25) exactly for those integers: its bits 25 to 31
// are then clear, and for every other V (the sum at or past 2^25, negative,
// or wrapped past 2^31) one of them is set. The guard leaves those bits in
// each cell of a vector of integers (four or eight, in place: a vector is
// not passed by value between code built for SSE2 and for AVX2): a group
// with any of them set, rare in a grid, is divided.
template <typename Ints> inline __attribute__((always_inline)) void KeepFloatMidpointRisk(Ints& Cells)
{
    using Cell = std::remove_reference_t<decltype(Cells[0])>;
    static_assert(std::is_same_v<Cell, uint32_t>, "the guard works on unsigned 32-bit cells");
    Cells = (Cells + (1u << 24)) & ~((1u << 25) - 1);
}
using TCells4 = uint32_t __attribute__((vector_size(16)));

// ScaledIntsToSingles four cells at a time, for an integer Scale below
// VectorScaleLimit. Returns the count of cells done: a multiple of four.
size_t ScaledIntsToSinglesSse2(const std::byte* In, float* Out, size_t N, double Scale, float NoData)
{
    const __m128d reciprocal = _mm_set1_pd(1.0 / Scale);
    const __m128i noDataInt = _mm_set1_epi32(ScaledIntNoData);
    const __m128 noDataFloat = _mm_set1_ps(NoData);
    size_t i = 0;
    for (; i + 4 <= N; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + 4 * i));
        TCells4 risk = TCells4(v);
        KeepFloatMidpointRisk(risk);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(__m128i(risk), _mm_setzero_si128())) != 0xFFFF) {
            for (size_t j = i; j < i + 4; ++j)
                Out[j] = DividedCell(ScaledIntAt(In, j), Scale, NoData);
            continue;
        }
        const __m128d low = _mm_mul_pd(_mm_cvtepi32_pd(v), reciprocal);
        const __m128d high =
            _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2))), reciprocal);
        const __m128 quotients = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
        const __m128 isNoData = _mm_castsi128_ps(_mm_cmpeq_epi32(v, noDataInt));
        _mm_storeu_ps(Out + i,
                      _mm_or_ps(_mm_and_ps(isNoData, noDataFloat), _mm_andnot_ps(isNoData, quotients)));
    }
    return i;
}
#endif

#if defined(TRV_SCALED_INTS_AVX2)
// ScaledIntsToSingles eight cells at a time on processors with AVX2 (chosen
// when the program runs: the build's baseline is SSE2), for an integer Scale
// below VectorScaleLimit, under the guard of the SSE2 loop. Returns the count
// of cells done: a multiple of eight.
using TCells8 = uint32_t __attribute__((vector_size(32)));
__attribute__((target("avx2"))) size_t ScaledIntsToSinglesAvx2(const std::byte* In, float* Out, size_t N,
                                                               double Scale, float NoData)
{
    const __m256d reciprocal = _mm256_set1_pd(1.0 / Scale);
    const __m256i noDataInt = _mm256_set1_epi32(ScaledIntNoData);
    const __m256 noDataFloat = _mm256_set1_ps(NoData);
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + 4 * i));
        TCells8 risk = TCells8(v);
        KeepFloatMidpointRisk(risk);
        if (!_mm256_testz_si256(__m256i(risk), __m256i(risk))) {
            for (size_t j = i; j < i + 8; ++j)
                Out[j] = DividedCell(ScaledIntAt(In, j), Scale, NoData);
            continue;
        }
        const __m128 low =
            _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), reciprocal));
        const __m128 high =
            _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)), reciprocal));
        const __m256 quotients = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
        const __m256 isNoData = _mm256_castsi256_ps(_mm256_cmpeq_epi32(v, noDataInt));
        _mm256_storeu_ps(Out + i, _mm256_blendv_ps(quotients, noDataFloat, isNoData));
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The path to run: sipBest becomes the widest this processor has; a path it
// lacks is refused before any instruction of it runs.
TScaledIntPath ResolvePath(const QString& Op, TScaledIntPath Path)
{
    if (Path == sipBest)
        return ScaledIntPathAvailable(sipAvx2)   ? sipAvx2
               : ScaledIntPathAvailable(sipSse2) ? sipSse2
                                                 : sipScalar;
    if (!ScaledIntPathAvailable(Path))
        throw EExArgumentException(
            Op, QStringLiteral("Path"),
            QStringLiteral("The %1 instruction path (%2) is not available: this build or processor lacks it")
                .arg(ScaledIntPathName(Path))
                .arg(int(Path)));
    return Path;
}

// N scaled integers at In (their bytes; In may be Out) to floats at Out, on
// Path (resolved). Each integer is read before its float is written, so the
// conversion works in place.
void ScaledIntsToSingles(const std::byte* In, float* Out, size_t N, double Scale, double NoDataValue,
                         TScaledIntPath Path)
{
    const float noData = static_cast<float>(NoDataValue);
    if (!ScaleDividesExactlyForSingles(Scale)) {
        for (size_t i = 0; i < N; ++i) {
            const int32_t v = ScaledIntAt(In, i);
            Out[i] = v == ScaledIntNoData
                         ? noData
                         : static_cast<float>(static_cast<long double>(v) / static_cast<long double>(Scale));
        }
        return;
    }
    size_t i = 0;
    if (Scale < VectorScaleLimit) {
#if defined(TRV_SCALED_INTS_AVX2)
        if (Path == sipAvx2)
            i = ScaledIntsToSinglesAvx2(In, Out, N, Scale, noData);
#endif
#if defined(__SSE2__)
        // The AVX2 path leaves up to seven cells: four of them go here.
        if (Path == sipAvx2 || Path == sipSse2)
            i += ScaledIntsToSinglesSse2(In + 4 * i, Out + i, N - i, Scale, noData);
#endif
    }
    for (; i < N; ++i)
        Out[i] = DividedCell(ScaledIntAt(In, i), Scale, noData);
}

template <typename T>
std::vector<std::vector<T>> Split(const std::vector<T>& Source, int32_t Size, int32_t Count)
{
    if (Source.empty())
        throw EExArgumentNilException(Op1DTo2D, QStringLiteral("Source"));
    const int64_t expected = static_cast<int64_t>(Size) * static_cast<int64_t>(Count);
    if (Size < 0 || Count < 0 || expected != static_cast<int64_t>(Source.size()))
        throw EExArgumentException(
            Op1DTo2D, QStringLiteral("Source"),
            QString::asprintf("The specified array is %lld in length, but is expected to be %lld in length",
                              static_cast<long long>(Source.size()), static_cast<long long>(expected)));
    std::vector<std::vector<T>> result;
    result.reserve(Count);
    for (int32_t i = 0; i < Count; ++i) {
        auto first = Source.begin() + static_cast<std::ptrdiff_t>(i) * Size;
        result.emplace_back(first, first + Size);
    }
    return result;
}

// Visits every element in order; counts those above Threshold (or all when
// Threshold is NaN). Comparisons are made in 64-bit precision.
template <typename Row>
bool RowsMinMax(const Row* Rows, size_t RowCount, double Threshold, double& Min, double& Max)
{
    Min = std::numeric_limits<double>::quiet_NaN();
    Max = Min;
    bool found = false;
    const bool all = std::isnan(Threshold);
    for (size_t r = 0; r < RowCount; ++r) {
        for (auto element : Rows[r]) {
            const double v = element;
            if (!all && !(v > Threshold))
                continue;
            if (!found) {
                Min = v;
                Max = v;
                found = true;
            } else if (v < Min) {
                Min = v;
            } else if (v > Max) {
                Max = v;
            }
        }
    }
    return found;
}

bool HoldsData(double Value, double NoDataValue, bool NoDataIsNaN)
{
    return NoDataIsNaN ? !std::isnan(Value) : !SameValue(Value, NoDataValue);
}

} // namespace

TIntegerArray DoubleArrayToScaledIntArray(const TDoubleArray& Values, double Scale, double NoDataValue)
{
    TIntegerArray result;
    result.reserve(Values.size());
    const bool noDataIsNaN = std::isnan(NoDataValue);
    for (double v : Values) {
        const bool noData = noDataIsNaN ? std::isnan(v) : SameValue(v, NoDataValue);
        result.push_back(noData ? ScaledIntNoData : ScaleToInt(v, Scale));
    }
    return result;
}

QString ScaledIntPathName(TScaledIntPath Path)
{
    switch (Path) {
    case sipBest:
        return QStringLiteral("best");
    case sipScalar:
        return QStringLiteral("scalar");
    case sipSse2:
        return QStringLiteral("SSE2");
    case sipAvx2:
        return QStringLiteral("AVX2");
    }
    return QStringLiteral("unknown");
}

bool ScaledIntPathAvailable(TScaledIntPath Path)
{
    switch (Path) {
    case sipBest:
    case sipScalar:
        return true;
    case sipSse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case sipAvx2:
#if defined(TRV_SCALED_INTS_AVX2)
        return HasAvx2();
#else
        return false;
#endif
    }
    return false;
}

TSingleArray SingleArrayFromScaledIntArray(const TIntegerArray& Values, double Scale, double NoDataValue,
                                           TScaledIntPath Path)
{
    const TScaledIntPath path = ResolvePath(QStringLiteral("SingleArrayFromScaledIntArray"), Path);
    TSingleArray result(Values.size());
    ScaledIntsToSingles(reinterpret_cast<const std::byte*>(Values.data()), result.data(), Values.size(),
                        Scale, NoDataValue, path);
    return result;
}

void ScaledIntBitsToSingles(std::span<float> Cells, double Scale, double NoDataValue, TScaledIntPath Path)
{
    const TScaledIntPath path = ResolvePath(QStringLiteral("ScaledIntBitsToSingles"), Path);
    ScaledIntsToSingles(reinterpret_cast<const std::byte*>(Cells.data()), Cells.data(), Cells.size(), Scale,
                        NoDataValue, path);
}

TDoubleArray DoubleArrayFromScaledIntArray(const TIntegerArray& Values, double Scale, double NoDataValue)
{
    return FromScaled<double>(Values, Scale, NoDataValue);
}

TSingleArrayArray SingleArray1DTo2D(const TSingleArray& Source, int32_t Size, int32_t Count)
{
    return Split(Source, Size, Count);
}

TDoubleArrayArray DoubleArray1DTo2D(const TDoubleArray& Source, int32_t Size, int32_t Count)
{
    return Split(Source, Size, Count);
}

bool DoubleArrayGetMinMax(const TDoubleArray& Values, double Threshold, double& Min, double& Max)
{
    return RowsMinMax(&Values, 1, Threshold, Min, Max);
}

bool SingleArrayArrayGetMinMax(const TSingleArrayArray& Rows, float Threshold, float& Min, float& Max)
{
    double min = 0;
    double max = 0;
    const bool found = RowsMinMax(Rows.data(), Rows.size(), Threshold, min, max);
    Min = static_cast<float>(min);
    Max = static_cast<float>(max);
    return found;
}

bool DoubleArrayArrayGetMinMax(const TDoubleArrayArray& Rows, double Threshold, double& Min, double& Max)
{
    return RowsMinMax(Rows.data(), Rows.size(), Threshold, Min, Max);
}

TSingleArray SingleArrayReverse(const TSingleArray& Values)
{
    return TArrayUtils::Reverse(Values);
}

TDoubleArray DoubleArrayReverse(const TDoubleArray& Values)
{
    return TArrayUtils::Reverse(Values);
}

TSingleArrayArray SingleArrayArrayReverse(const TSingleArrayArray& Rows)
{
    return TArrayUtils::Reverse(Rows);
}

TDoubleArrayArray DoubleArrayArrayReverse(const TDoubleArrayArray& Rows)
{
    return TArrayUtils::Reverse(Rows);
}

bool DoubleArrayGetDataRect(const TDoubleArrayArray& Source, double NoDataValue, TDataRect& DataRect)
{
    if (Source.empty())
        throw EExArgumentNilException(OpGetDataRect, QStringLiteral("Source"));
    DataRect = TDataRect::Create(-1, -1, -1, -1);
    const size_t width = Source[0].size();
    if (width == 0)
        throw EExException(OpGetDataRect,
                           QStringLiteral("The length of the first row in the specified jagged array is 0"));
    const bool noDataIsNaN = std::isnan(NoDataValue);
    // Built apart so that a ragged array leaves the caller's rectangle at (-1, -1, -1, -1).
    TDataRect rect = DataRect;
    bool found = false;
    for (size_t row = 0; row < Source.size(); ++row) {
        const TDoubleArray& cells = Source[row];
        if (cells.size() != width)
            throw EExException(
                OpGetDataRect,
                QString::asprintf(
                    "A rectangular jagged array is expected. Row %d is %d in length, expected %d",
                    static_cast<int>(row), static_cast<int>(cells.size()), static_cast<int>(width)));
        for (size_t col = 0; col < width; ++col) {
            if (!HoldsData(cells[col], NoDataValue, noDataIsNaN))
                continue;
            const auto c = static_cast<int32_t>(col);
            const auto r = static_cast<int32_t>(row);
            if (!found) {
                rect = TDataRect::Create(c, r, c, r);
                found = true;
            } else {
                if (c < rect.Left)
                    rect.Left = c;
                if (c > rect.Right)
                    rect.Right = c;
                rect.Bottom = r;
            }
        }
    }
    DataRect = rect;
    return found;
}

TDoubleArrayArray DoubleArrayCreateJagged(int32_t Width, int32_t Height)
{
    return DoubleArrayCreateJagged(Width, Height, 0.0);
}

TDoubleArrayArray DoubleArrayCreateJagged(int32_t Width, int32_t Height, double FillValue)
{
    if (Width < 1)
        throw EExArgumentException(OpCreateJagged, QStringLiteral("Width"),
                                   QStringLiteral("Width must be >= 1"));
    if (Height < 1)
        throw EExArgumentException(OpCreateJagged, QStringLiteral("Height"),
                                   QStringLiteral("Height must be >= 1"));
    return TDoubleArrayArray(Height, TDoubleArray(Width, FillValue));
}

TDoubleArrayArray DoubleArrayExtractRect(const TDoubleArrayArray& Source, const TDataRect& DataRect)
{
    const QString argRect = QStringLiteral("DataRect");
    if (Source.empty())
        throw EExArgumentNilException(OpExtractRect, QStringLiteral("Source"));
    if (DataRect.Left < 0 || DataRect.Top < 0 || DataRect.Right < DataRect.Left ||
        DataRect.Bottom < DataRect.Top)
        throw EExArgumentException(
            OpExtractRect, argRect,
            QString::asprintf(
                "DataRect contains one or more invalid values (Left=%d, Top=%d, Right=%d, Bottom=%d)",
                DataRect.Left, DataRect.Top, DataRect.Right, DataRect.Bottom));
    const auto height = static_cast<int64_t>(Source.size());
    if (DataRect.Bottom >= height)
        throw EExArgumentException(
            OpExtractRect, argRect,
            QString::asprintf("DataRect.Bottom (%d) exceeds the height of the specified array (%d)",
                              DataRect.Bottom, static_cast<int>(height)));
    const auto width = static_cast<int64_t>(Source[0].size());
    if (width == 0)
        throw EExArgumentException(OpExtractRect, argRect, QStringLiteral("The specified array width is 0"));
    if (DataRect.Right >= width)
        throw EExArgumentException(
            OpExtractRect, argRect,
            QString::asprintf("DataRect.Right (%d) exceeds the width of the specified array (%d)",
                              DataRect.Right, static_cast<int>(width)));
    TDoubleArrayArray result;
    result.reserve(DataRect.Bottom - DataRect.Top + 1);
    for (int32_t row = DataRect.Top; row <= DataRect.Bottom; ++row) {
        const TDoubleArray& cells = Source[row];
        if (static_cast<int64_t>(cells.size()) != width)
            throw EExArgumentException(OpExtractRect, QStringLiteral("Source"),
                                       QStringLiteral("Source array is expected to be rectangular"));
        result.emplace_back(cells.begin() + DataRect.Left, cells.begin() + DataRect.Right + 1);
    }
    return result;
}

bool DoubleArraysEqual(const TDoubleArray& A, const TDoubleArray& B)
{
    if (&A == &B)
        return true;
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (!SameValue(A[i], B[i]))
            return false;
    return true;
}

bool DoubleArraysEqual(const TDoubleArrayArray& A, const TDoubleArrayArray& B)
{
    if (&A == &B)
        return true;
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (!DoubleArraysEqual(A[i], B[i]))
            return false;
    return true;
}

} // namespace trv
