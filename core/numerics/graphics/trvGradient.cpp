/*
 * Finds the colour at a location by picking two neighbouring stops and mixing their four channels,
 * and reads and writes stops as text. TGradient walks its stops at each request, while
 * TGradientSampler prepares a table once and searches that; both share the same request check and
 * the same mixing, so their results agree. TGradient's colour lookup expects ascending stops, but
 * only Reorder sorts them. The factory calls it for a given stop list, whereas edits through
 * GetStops and DeSerialize leave the order as it stands.
 */
#include "trvGradient.h"

#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace trv {

namespace {

const QString kFormatPrefix = QStringLiteral("Invalid ColorStop format - ");

// Gives the format failures of a stop one exception type and one prefix, so callers need not tell
// the causes apart by type.
[[noreturn]] void StopFormatError(const char* What)
{
    throw Exception(kFormatPrefix + QLatin1String(What));
}

bool TryParseLocation(const QString& Text, float& Location)
{
    // The C locale keeps "0.5" readable whatever the user's decimal sign. Location is written only
    // on success, and its range is not checked here.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(Text, &ok);
    if (ok)
        Location = float(value);
    return ok;
}

void CheckGradientRequest(size_t StopCount, float Location)
{
    if (StopCount < 2)
        throw EInvalidOperation(QStringLiteral("Two or more color stops are required to get gradient color"));
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(Location >= 0 && Location <= 1))
        throw EArgumentException(QStringLiteral("Location must range from 0.0 to 1.0"));
}

TColor32 ColorBetween(const TColorStop& First, const TColorStop& Next, float Location)
{
    const float span = Next.Location - First.Location;
    // The fraction of the way from First to Next: stops at 0.25 and 0.75 with Location 0.5 give
    // 0.5. Two stops at one place would divide by zero, so they give First's colour.
    const float p = span == 0 ? 0.0f : (Location - First.Location) / span;
    return Color32(TGradient::CalcByte(GetRValue32(First.Color), GetRValue32(Next.Color), p),
                   TGradient::CalcByte(GetGValue32(First.Color), GetGValue32(Next.Color), p),
                   TGradient::CalcByte(GetBValue32(First.Color), GetBValue32(Next.Color), p),
                   TGradient::CalcByte(GetAValue(First.Color), GetAValue(Next.Color), p));
}

} // namespace

TColorStop::TColorStop(uint8_t R, uint8_t G, uint8_t B, float ALocation)
    : Location(ALocation), Color(Color32(R, G, B))
{}

TColorStop::TColorStop(const TRGBTriple& AColor, float ALocation)
    : Location(ALocation), Color(Color32(AColor.rgbtRed, AColor.rgbtGreen, AColor.rgbtBlue))
{}

QString TColorStop::Serialize() const
{
    // Four decimals are kept, so a location of one third is written as 0.3333 and reads back
    // slightly changed.
    return QString::asprintf("(%.4f:%s)", double(Location), qUtf8Printable(Color32ToString(Color)));
}

void TColorStop::DeSerialize(const QString& Value)
{
    const QString text = Trim(Value);
    // At least two characters are needed, or a lone bracket would have to serve as both the first
    // and the last.
    if (text.length() < 2)
        StopFormatError("invalid length");
    if (text.front() != QLatin1Char('('))
        StopFormatError("missing '('");
    if (text.back() != QLatin1Char(')'))
        StopFormatError("missing ')'");
    const QStringList pieces = text.mid(1, text.length() - 2).split(QLatin1Char(':'));
    if (pieces.size() != 2)
        StopFormatError("missing or invalid placement of ':'");
    if (!TryParseLocation(pieces[0], Location))
        StopFormatError("failed to convert location value");
    const QString colorText = Trim(pieces[1]);
    // Length and "#" are checked here to give their own messages, which leaves StringToColor32
    // only bad hexadecimal digits to refuse.
    if (colorText.length() != 9)
        StopFormatError("invalid color string length");
    if (colorText.front() != QLatin1Char('#'))
        StopFormatError("missing '#'");
    try {
        Color = StringToColor32(colorText);
    } catch (const std::exception&) {
        StopFormatError("unable to convert color string");
    }
}

int TColorStopSort::Compare(const TColorStop& Left, const TColorStop& Right)
{
    if (Left.Location < Right.Location)
        return -1;
    if (Left.Location > Right.Location)
        return 1;
    return 0;
}

void TGradient::Reorder()
{
    // std::sort does not promise to keep the order of stops that share a location.
    std::sort(FStops.begin(), FStops.end(),
              [](const TColorStop& a, const TColorStop& b) { return TColorStopSort::Compare(a, b) < 0; });
}

void TGradient::GetStopsAt(const TColorStops& Stops, float Location, TColorStop& FirstStop,
                           TColorStop& NextStop)
{
    for (size_t i = 1; i < Stops.size(); ++i) {
        // Strictly greater, so at a location shared by two stops the later one starts the blend:
        // with stops at 0, 0.5, 0.5 and 1, Location 0.5 picks the third and fourth.
        if (Stops[i].Location > Location) {
            FirstStop = Stops[i - 1];
            NextStop = Stops[i];
            return;
        }
    }
    FirstStop = Stops.back();
    NextStop = Stops.back();
}

uint8_t TGradient::CalcByte(uint8_t fColor, uint8_t nColor, float p)
{
    // The product of a byte difference and a 32-bit fraction is exact in a
    // double; the offset, not the sum, takes the even neighbour at one half.
    // A stop at NaN or an infinite place gives no number: that takes the
    // first colour, and a product past a byte's range only its end.
    double offset = std::nearbyint(double(int(nColor) - int(fColor)) * double(p));
    offset = std::isnan(offset) ? 0.0 : std::clamp(offset, -255.0, 255.0);
    // Half way from 0 to 255 the offset 127.5 rounds to 128 and gives 128; from 255 to 0 it rounds
    // to -128 and gives 127.
    return uint8_t(std::clamp(int(fColor) + int(offset), 0, 255));
}

TColor32 TGradient::GetColor(float Location)
{
    CheckGradientRequest(FStops.size(), Location);
    // Outside the outer stops the end colours hold: with a first stop at 0.2, Location 0.1 gets
    // its colour. This test also meets the starting condition of GetStopsAt.
    if (Location <= FStops.front().Location)
        return FStops.front().Color;
    if (Location >= FStops.back().Location)
        return FStops.back().Color;
    TColorStop first, next;
    GetStopsAt(FStops, Location, first, next);
    return ColorBetween(first, next, Location);
}

TGradientSampler::TGradientSampler(TColorStops Stops) : FStops(std::move(Stops))
{
    // A running maximum never falls, so it can be searched even when the stops are unsorted. Stops
    // at 0, 0.6, 0.4 and 1 give minus infinity, 0.6, 0.6 and 1; at 0.5 the search lands on stop 1,
    // as the walk does.
    FReach.reserve(FStops.size());
    float reach = -std::numeric_limits<float>::infinity();
    for (const TColorStop& stop : FStops) {
        // Index 0 is never a candidate: the walk starts at stop 1.
        if (&stop != &FStops.front() && stop.Location > reach)
            reach = stop.Location;
        FReach.push_back(reach);
    }
}

bool TGradientSampler::BlendedAt(float Location, size_t& First, size_t& Next) const
{
    // The size test comes first because front, back and the search from begin() + 1 need the stops
    // to exist. First and Next are left untouched when the result is false.
    if (FStops.size() < 2 || Location <= FStops.front().Location || Location >= FStops.back().Location)
        return false;
    const auto above = std::upper_bound(FReach.begin() + 1, FReach.end(), Location);
    if (above == FReach.end())
        return false;
    Next = size_t(above - FReach.begin());
    First = Next - 1;
    return true;
}

TColor32 TGradientSampler::GetColor(float Location) const
{
    CheckGradientRequest(FStops.size(), Location);
    size_t first = 0, next = 0;
    if (BlendedAt(Location, first, next))
        return ColorBetween(FStops[first], FStops[next], Location);
    if (Location <= FStops.front().Location)
        return FStops.front().Color;
    // Also reached when no stop from 1 on lies above Location; the walk then blends the last stop
    // with itself, which is the same colour.
    return FStops.back().Color;
}

QString TGradient::Serialize()
{
    QString text;
    for (const TColorStop& stop : FStops) {
        // The separator goes before each stop but the first, so an empty gradient gives an empty
        // text, which DeSerialize accepts.
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += stop.Serialize();
    }
    return text;
}

void TGradient::DeSerialize(const QString& Value)
{
    // The old stops are dropped before parsing. A piece that fails throws and leaves the stops
    // read before it; a trailing comma makes an empty piece, which fails as too short.
    FStops.clear();
    if (Value.isEmpty())
        return;
    for (const QString& piece : Value.split(QLatin1Char(','))) {
        TColorStop stop;
        stop.DeSerialize(piece);
        FStops.push_back(stop);
    }
}

IGradientPtr TGradientFactory::GetObject()
{
    return std::make_shared<TGradient>();
}

IGradientPtr TGradientFactory::GetObject(const IGradientPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    auto gradient = std::make_shared<TGradient>();
    // The list is copied by value, so later changes to either gradient do not reach the other.
    gradient->GetStops() = Source->GetStops();
    return gradient;
}

IGradientPtr TGradientFactory::GetObject(const TColorStops& ColorStops)
{
    auto gradient = std::make_shared<TGradient>();
    gradient->GetStops() = ColorStops;
    gradient->Reorder();
    return gradient;
}

IGradientPtr TGradientFactory::GetObject(const std::vector<TColor32>& Colors)
{
    if (Colors.size() < 2)
        throw EArgumentException(QStringLiteral("Two or more colors must be specified"));
    // At least two colours keep the divisor above zero. Five colours give a step of 0.25 and stops
    // at 0, 0.25, 0.5, 0.75 and 1, already ascending, so no Reorder is needed.
    const float step = 1.0f / float(Colors.size() - 1);
    auto gradient = std::make_shared<TGradient>();
    for (size_t i = 0; i < Colors.size(); ++i)
        gradient->GetStops().emplace_back(Colors[i], float(i) * step);
    return gradient;
}

IGradientPtr TGradientFactory::GetObject(std::initializer_list<TColor32> Colors)
{
    // The explicit vector selects the vector overload; passing the list on as it is would call
    // this one again.
    return GetObject(std::vector<TColor32>(Colors));
}

} // namespace trv
