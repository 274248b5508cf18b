/*
 * Fixes the grid's extent in metres and hands each caller one shared instance.
 */
#include "nrkNZMGWorldSystem.h"

namespace gpn {

TNZMGWorldSystem::TNZMGWorldSystem() : TBaseWorldSystem(TMapArea(1900000, 7000000, 3100000, 5000000)) {}

IWorldSystemPtr TNZMGWorldSystemFactory::GetObject()
{
    static const IWorldSystemPtr Instance = std::make_shared<TNZMGWorldSystem>();
    return Instance;
}

} // namespace gpn
