/*
 * Brings longitudes past a wrap line back into the world by adding a fixed shift, whose sign tells
 * Beyond which side to test. Points and world areas get new coordinates, while TranslateArea keeps
 * the coordinates and records the shift in XTranslate. A longitude exactly on the line is not
 * beyond it.
 */
#include "nrkLatLonWorldSystem.h"

namespace gpn {

TWrappingLatLonWorldSystem::TWrappingLatLonWorldSystem(const TMapArea& Area, long double WrapLine,
                                                       long double Shift)
    : TBaseWorldSystem(Area), FWrapLine(WrapLine), FShift(Shift)
{}

bool TWrappingLatLonWorldSystem::IsTranslationRequired(const TMapArea& Area) const
{
    return Beyond(Area.Left) || Beyond(Area.Right);
}

std::vector<TMapArea> TWrappingLatLonWorldSystem::TranslateArea(const TMapArea& Area) const
{
    if (!IsTranslationRequired(Area))
        return {Area};
    // Left is taken as the west edge. With the line at 180 and a shift of -360, 170..190 splits
    // into 170..180 and 180..190, the second translated to -180..-170; 190..200 is beyond at its
    // near edge too and moves whole.
    const bool WorldIsWest = FShift < 0;
    // The edge on the world's side of the area.
    if (Beyond(WorldIsWest ? Area.Left : Area.Right)) {
        TMapArea Moved = Area;
        Moved.XTranslate = FShift;
        return {Moved};
    }
    TMapArea Inside = Area;
    TMapArea Outside = Area;
    (WorldIsWest ? Inside.Right : Inside.Left) = FWrapLine;
    (WorldIsWest ? Outside.Left : Outside.Right) = FWrapLine;
    Outside.XTranslate = FShift;
    return {Inside, Outside};
}

TMapPoint TWrappingLatLonWorldSystem::ToWorldPoint(const TMapPoint& MapPt) const
{
    return Beyond(MapPt.X) ? TMapPoint(MapPt.X + FShift, MapPt.Y) : MapPt;
}

bool TWrappingLatLonWorldSystem::IsWorldPoint(const TMapPoint& MapPt) const
{
    return Beyond(MapPt.X);
}

TMapArea TWrappingLatLonWorldSystem::ToWorldArea(const TMapArea& MapArea) const
{
    // Nothing is split here, so 170..190 comes back with Left 170 and Right -170.
    TMapArea R = MapArea;
    if (Beyond(R.Left))
        R.Left += FShift;
    if (Beyond(R.Right))
        R.Right += FShift;
    return R;
}

bool TWrappingLatLonWorldSystem::Wraps(const TMapPoint& Pt1, const TMapPoint& Pt2) const
{
    return IsWorldPoint(Pt1) != IsWorldPoint(Pt2);
}

TLatLonWorldSystem::TLatLonWorldSystem() : TWrappingLatLonWorldSystem(TMapArea(-180, 90, 180, -90), 180, -360)
{}

IWorldSystemPtr TLatLonWorldSystemFactory::GetObject()
{
    static const IWorldSystemPtr Instance = std::make_shared<TLatLonWorldSystem>();
    return Instance;
}

} // namespace gpn
