#pragma once

// The value types every library shares: number arrays, points, rectangles,
// period arrays, calendar subranges and small enumerations.

#include <QDomNode>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace trv {

// Calendar subranges (the other units index their period arrays with them).
using TDailyHour = uint8_t;   // 1..24
using TDate = uint8_t;        // 1..31, day of the month
using TMonth = uint8_t;       // 1..12
using TDay = uint16_t;        // 1..365, day of a 365-day year
using THour = uint16_t;       // 1..8760, hour of a 365-day year
using TTenMinutes = uint16_t; // 1..52560, ten-minute step of a 365-day year

struct TPeriod
{
    int32_t FStartYear = 0;
    int32_t FEndYear = 0;

    // Stores both years as given; their order is not checked.
    static TPeriod Create(int32_t StartYear, int32_t EndYear) { return TPeriod{StartYear, EndYear}; }
};

// A rectangle by its four edges in screen orientation (Y grows downwards).
// Unlike QRect, Right and Bottom are the edge values themselves: the width is
// Right - Left.
struct TRect
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

// Rectangles by corner and size, not by two corners.
struct TRectF
{
    float Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TRectD
{
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TFloatPoint
{
    float X = 0, Y = 0;
};

struct TDoublePoint
{
    double X = 0, Y = 0;
};

// The window of a polygon.
struct TPolyWin
{
    float Left = 0, Right = 0, Top = 0, Bottom = 0;
};

struct TPoint3D
{
    float X = 0, Y = 0, Z = 0;
};

struct TDateType
{
    TDate D = 0;
    TMonth M = 0;
    uint16_t Y = 0;
};

struct TFoundFile
{
    QString Name;
    double Age = 0; // days since 30 December 1899
};

// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TRefSystem : int32_t
{
    rfsLatLon,
    rfsXY
};

enum TTrvRegistryRootKey
{
    rkCurrentUser,
    rkLocalMachine
};

// The three-month seasons from December-January-February on.
enum TSeason
{
    DJF,
    MAM,
    JJA,
    SON
};

enum TTextCase
{
    tcLower,
    tcSentence,
    tsUpper
};

// Dynamic arrays (zero-based; empty and missing are the same value).
using TByteArray = std::vector<uint8_t>;
using TSmallIntArray = std::vector<int16_t>;
using TWordArray = std::vector<uint16_t>;
using TIntegerArray = std::vector<int32_t>;
using TSingleArray = std::vector<float>;
using TDoubleArray = std::vector<double>;
using TExtendedArray = std::vector<long double>;
using TBooleanArray = std::vector<bool>;
using TVariantArray = std::vector<QVariant>;
using TStringDynArray = std::vector<QString>;

// Arrays of rows; rows need not have equal lengths.
using TByteArrayArray = std::vector<TByteArray>;
using TSmallIntArrayArray = std::vector<TSmallIntArray>;
using TWordArrayArray = std::vector<TWordArray>;
using TIntegerArrayArray = std::vector<TIntegerArray>;
using TSingleArrayArray = std::vector<TSingleArray>;
using TDoubleArrayArray = std::vector<TDoubleArray>;
using TBooleanArrayArray = std::vector<TBooleanArray>;
using TVariantArrayArray = std::vector<TVariantArray>;
using TSingleArrayArrayArray = std::vector<TSingleArrayArray>;

using TFloatPointArray = std::vector<TFloatPoint>;
using TDoublePoints = std::vector<TDoublePoint>;
using TPointArray = std::vector<QPoint>;
using TXmlNodes = std::vector<QDomNode>;
using TFoundFiles = std::vector<TFoundFile>;
using TMonthDynArray = std::vector<TMonth>;

// Buffers: the same arrays under a second name. Object buffers do not own.
using TFloatBuffer = std::vector<float>;
using TIntBuffer = std::vector<int32_t>;
using TDoubleBuffer = std::vector<double>;
using TObjectBuffer = std::vector<void*>;
using TPoint3DBuffer = std::vector<TPoint3D>;

// Pointers for routines that fill an array for their caller.
using PByteArray = TByteArray*;
using PSmallIntArray = TSmallIntArray*;
using PSingleArray = TSingleArray*;
using PDoubleArray = TDoubleArray*;
using PIntegerArray = TIntegerArray*;
using PBooleanArray = TBooleanArray*;
using PVariantArray = TVariantArray*;
using PWordArray = TWordArray*;
using PSingleArrayArray = TSingleArrayArray*;
using PSingleArrayArrayArray = TSingleArrayArrayArray*;
using PStringDynArray = TStringDynArray*;
using PFoundFile = TFoundFile*;
using PFoundFiles = TFoundFiles*;

// One value per step of a 365-day year; a leap day has no slot.
using TMonthlyFileData = std::array<int16_t, 12>;
using TDailyFileData = std::array<int16_t, 365>;
using THourlyFileData = std::array<int16_t, 8760>;
using TTenMinutesFileData = std::array<int16_t, 52560>;
using TDailyData = std::array<float, 365>;
using THourlyData = std::array<float, 8760>;
using TTenMinutesData = std::array<float, 52560>;

// Callbacks taking a path.
using TPathNameFeedbackEvent = std::function<void(const QString& PathName)>;
using TFeedbackEvent = std::function<void(const QString& PathName)>;
// Makes a frame (an embedded panel) under the given parent.
using TFrameClass = std::function<QWidget*(QWidget* Parent)>;

// "latlon" is rfsLatLon; "xy" and "plain" are rfsXY (any case). Anything
// else raises Exception "Unknown ref system type".
TRefSystem StringToRefSystem(const QString& S);
// "latlon" or "xy"; a value outside the enumeration raises Exception
// "Unknown ref system type".
QString RefSystemToString(TRefSystem RefSystem);

} // namespace trv
