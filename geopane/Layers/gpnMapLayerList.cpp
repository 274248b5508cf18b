/*
 * Clears the list here, where TBaseMapLayer is a complete type for deletion.
 */
#include "gpnMapLayerList.h"

#include "gpnBaseMapLayer.h"

namespace gpn {

TMapLayerList::~TMapLayerList()
{
    Clear();
}

} // namespace gpn
