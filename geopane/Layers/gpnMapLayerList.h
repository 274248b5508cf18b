#pragma once

// The layer manager's owning, ordered lists of map layers (index 0 is drawn
// first): the core's owning list, reporting every change to one handler.

#include "trvOwningList.h"

#include <QList>

namespace gpn {

class TBaseMapLayer;

using trv::lnAdded;
using trv::lnDeleted;
using trv::lnExtracted;
using trv::TListNotification;

class TMapLayerList : public trv::TOwningList<TBaseMapLayer>
{
public:
    using TOwningList::TOwningList;
    // Deletes the layers still listed, each reported.
    ~TMapLayerList();
};

} // namespace gpn
