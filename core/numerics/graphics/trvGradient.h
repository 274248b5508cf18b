#pragma once

// Colour gradients: an ordered list of colour stops with the colour at any
// location from 0 to 1, and a one-line text form
// "(0.0000:#0000FFFF),(1.0000:#FF0000FF)".

#include "trvColor.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace trv {

struct TColorStop
{
    float Location = 0;
    TColor32 Color = 0;

    TColorStop() = default;
    TColorStop(TColor32 AColor, float ALocation) : Location(ALocation), Color(AColor) {}
    // An opaque colour from its channels.
    TColorStop(uint8_t R, uint8_t G, uint8_t B, float ALocation);
    TColorStop(const TRGBTriple& AColor, float ALocation);

    // Exact comparison of location and colour.
    bool Equals(const TColorStop& cs) const { return Location == cs.Location && Color == cs.Color; }
    QString Serialize() const;
    // Sets the stop from "(location:#RRGGBBAA)"; fails with a plain Exception.
    // The location may already have changed when the colour part fails.
    void DeSerialize(const QString& Value);
};

using TColorStops = std::vector<TColorStop>;

// Orders stops by location only.
struct TColorStopSort
{
    static int Compare(const TColorStop& Left, const TColorStop& Right);
};

class IGradient
{
public:
    virtual ~IGradient() = default;
    // The gradient's own list, in gradient order.
    virtual TColorStops& GetStops() = 0;
    virtual void Reorder() = 0;
    // The colour at Location (0..1); needs two stops in ascending order.
    virtual TColor32 GetColor(float Location) = 0;
    virtual QString Serialize() = 0;
    virtual void DeSerialize(const QString& Value) = 0;
};

using IGradientPtr = std::shared_ptr<IGradient>;

class TGradient : public IGradient
{
public:
    TGradient() = default;

    TColorStops& GetStops() override { return FStops; }
    void Reorder() override;
    TColor32 GetColor(float Location) override;
    QString Serialize() override;
    void DeSerialize(const QString& Value) override;

    // The pair of stops around Location: the first stop whose location is
    // greater (NextStop) and the one before it (FirstStop); both the last
    // stop when none is greater. Stops must be non-empty and start at or below
    // Location.
    static void GetStopsAt(const TColorStops& Stops, float Location, TColorStop& FirstStop,
                           TColorStop& NextStop);
    // One channel at fraction p between two channel bytes.
    static uint8_t CalcByte(uint8_t fColor, uint8_t nColor, float p);

private:
    TColorStops FStops;
};

// The colours of a list of stops exactly as TGradient::GetColor gives them,
// each found by a binary search rather than a walk of the stops: made once
// where one list is asked for many locations (a calculator's lookup asks
// each stretch between stops many times). Stops in any order find the pair
// the walk finds.
class TGradientSampler
{
public:
    explicit TGradientSampler(TColorStops Stops);
    // Raises what TGradient::GetColor raises.
    TColor32 GetColor(float Location) const;
    // The stops (indices into Stops()) that GetColor blends at Location, a
    // location of 0..1; false where one stop's colour holds there.
    bool BlendedAt(float Location, size_t& First, size_t& Next) const;
    const TColorStops& Stops() const { return FStops; }

private:
    TColorStops FStops;
    // The highest location among stops 1..i (NaN never counts): the first
    // stop from 1 on above a location is the first whose reach is above it.
    std::vector<float> FReach;
};

class TGradientFactory
{
public:
    TGradientFactory() = delete;

    static IGradientPtr GetObject();
    // A copy of Source's stops in Source's order.
    static IGradientPtr GetObject(const IGradientPtr& Source);
    // The stops, reordered by location.
    static IGradientPtr GetObject(const TColorStops& ColorStops);
    // Colours spread evenly from 0 to 1; needs two or more.
    static IGradientPtr GetObject(const std::vector<TColor32>& Colors);
    static IGradientPtr GetObject(std::initializer_list<TColor32> Colors);
};

} // namespace trv
