/*
 * Looks a world system up by identifier or by group, going through the same three systems, which
 * are fetched again from their own factories on each call. The two methods hold separate lists, so
 * a further system must be entered in both; an unknown group gives an empty vector.
 */
#include "nrkWorldSystemFactory.h"

#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkNZMGWorldSystem.h"

namespace gpn {

IWorldSystemPtr TWorldSystemFactory::GetObject(const QString& Identifier)
{
    for (const IWorldSystemPtr& S :
         {TLatLonWorldSystemFactory::GetObject(), TNZMGWorldSystemFactory::GetObject(),
          TLatLonAntimeridianWorldSystemFactory::GetObject()})
        if (S->Identifier() == Identifier)
            return S;
    return nullptr;
}

std::vector<IWorldSystemPtr> TWorldSystemFactory::GetObjects(const QString& GroupName)
{
    std::vector<IWorldSystemPtr> Result;
    for (const IWorldSystemPtr& S :
         {TLatLonWorldSystemFactory::GetObject(), TLatLonAntimeridianWorldSystemFactory::GetObject(),
          TNZMGWorldSystemFactory::GetObject()})
        if (S->GetGroup() == GroupName)
            Result.push_back(S);
    return Result;
}

} // namespace gpn
