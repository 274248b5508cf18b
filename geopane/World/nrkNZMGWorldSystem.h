#pragma once

// The New Zealand Map Grid in metres; it does not wrap.

#include "nrkWorldSystem.h"

namespace gpn {

class TNZMGWorldSystem : public TBaseWorldSystem
{
public:
    TNZMGWorldSystem();

    QString Name() const override { return QStringLiteral("New Zealand Map Grid (NZMG)"); }
    QString Identifier() const override { return QStringLiteral("nzmg"); }
    QString Units() const override { return QStringLiteral("Metres"); }
    TMeridian Meridian() const override { return TMeridian{}; }
    QString GetGroup() const override { return QStringLiteral("plane"); }
    bool IsTranslationRequired(const TMapArea&) const override { return false; }
    std::vector<TMapArea> TranslateArea(const TMapArea& Area) const override { return {Area}; }
    TMapPoint ToWorldPoint(const TMapPoint& MapPt) const override { return MapPt; }
    // True inside the grid's area (the opposite sense of the lat/lon systems).
    bool IsWorldPoint(const TMapPoint& MapPt) const override { return FArea.Contains(MapPt); }
    TMapPoint ToLocalPoint(const TMapPoint& MapPt) const override { return MapPt; }
    TMapArea ToWorldArea(const TMapArea& MapArea) const override { return MapArea; }
    bool Wraps(const TMapPoint&, const TMapPoint&) const override { return false; }
};

class TNZMGWorldSystemFactory
{
public:
    // The one NZMG system, made on first use.
    static IWorldSystemPtr GetObject();
};

} // namespace gpn
