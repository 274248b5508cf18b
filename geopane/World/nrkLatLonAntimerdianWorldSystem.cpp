/*
 * Sets up the 0..360 world: a longitude below the wrap line at 0 gains 360, so -170 becomes 190.
 */
#include "nrkLatLonAntimerdianWorldSystem.h"

namespace gpn {

TLatLonAntimeridianWorldSystem::TLatLonAntimeridianWorldSystem()
    : TWrappingLatLonWorldSystem(TMapArea(0, 90, 360, -90), 0, 360)
{}

IWorldSystemPtr TLatLonAntimeridianWorldSystemFactory::GetObject()
{
    static const IWorldSystemPtr Instance = std::make_shared<TLatLonAntimeridianWorldSystem>();
    return Instance;
}

} // namespace gpn
