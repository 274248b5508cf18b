#include "trvGradient.h"

#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace trv {

namespace {

const QString kFormatPrefix = QStringLiteral("Invalid ColorStop format - ");

[[noreturn]] void StopFormatError(const char* What)
{
    throw Exception(kFormatPrefix + QLatin1String(What));
}

bool TryParseLocation(const QString& Text, float& Location)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(Text, &ok);
    if (ok)
        Location = float(value);
    return ok;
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
    return QString::asprintf("(%.4f:%s)", double(Location), qUtf8Printable(Color32ToString(Color)));
}

void TColorStop::DeSerialize(const QString& Value)
{
    const QString text = Trim(Value);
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
    std::sort(FStops.begin(), FStops.end(),
              [](const TColorStop& a, const TColorStop& b) { return TColorStopSort::Compare(a, b) < 0; });
}

void TGradient::GetStopsAt(const TColorStops& Stops, float Location, TColorStop& FirstStop,
                           TColorStop& NextStop)
{
    for (size_t i = 1; i < Stops.size(); ++i) {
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
    const double offset = std::nearbyint(double(int(nColor) - int(fColor)) * double(p));
    return uint8_t(std::clamp(int(fColor) + int(offset), 0, 255));
}

TColor32 TGradient::GetColor(float Location)
{
    if (FStops.size() < 2)
        throw EInvalidOperation(QStringLiteral("Two or more color stops are required to get gradient color"));
    if (!(Location >= 0 && Location <= 1))
        throw EArgumentException(QStringLiteral("Location must range from 0.0 to 1.0"));
    if (Location <= FStops.front().Location)
        return FStops.front().Color;
    if (Location >= FStops.back().Location)
        return FStops.back().Color;
    TColorStop first, next;
    GetStopsAt(FStops, Location, first, next);
    const float span = next.Location - first.Location;
    const float p = span == 0 ? 0.0f : (Location - first.Location) / span;
    return Color32(CalcByte(GetRValue32(first.Color), GetRValue32(next.Color), p),
                   CalcByte(GetGValue32(first.Color), GetGValue32(next.Color), p),
                   CalcByte(GetBValue32(first.Color), GetBValue32(next.Color), p),
                   CalcByte(GetAValue(first.Color), GetAValue(next.Color), p));
}

QString TGradient::Serialize()
{
    QString text;
    for (const TColorStop& stop : FStops) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += stop.Serialize();
    }
    return text;
}

void TGradient::DeSerialize(const QString& Value)
{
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
    const float step = 1.0f / float(Colors.size() - 1);
    auto gradient = std::make_shared<TGradient>();
    for (size_t i = 0; i < Colors.size(); ++i)
        gradient->GetStops().emplace_back(Colors[i], float(i) * step);
    return gradient;
}

IGradientPtr TGradientFactory::GetObject(std::initializer_list<TColor32> Colors)
{
    return GetObject(std::vector<TColor32>(Colors));
}

} // namespace trv
