#pragma once

// Finding a world system by its identifier (stored in documents) or group.

#include "nrkWorldSystem.h"

namespace gpn {

class TWorldSystemFactory
{
public:
    // Exact, case-sensitive match; nullptr when none matches.
    static IWorldSystemPtr GetObject(const QString& Identifier);
    // The systems of a group, in the order lat/lon, antimeridian, NZMG.
    static std::vector<IWorldSystemPtr> GetObjects(const QString& GroupName);
};

} // namespace gpn
