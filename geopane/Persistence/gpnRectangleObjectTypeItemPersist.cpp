/*
 * Saves and loads a rectangle decoration, which adds no data to what the base persister handles.
 */
#include "gpnRectangleObjectTypeItemPersist.h"

#include "gpnRectangleObject.h"

namespace gpn {

void TRectangleObjectTypeLayerItemPersist::Write(const TBaseObjectLayerItem* Obj, QDomElement& Node)
{
    TBaseObjectLayerTypeItemPersist::Write(Obj, Node);
    // Called for its check alone: the result is dropped, and a decoration of another kind raises,
    // after the base has run.
    Checked<const TRectangleObjectTypeItem>(Obj);
}

void TRectangleObjectTypeLayerItemPersist::Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                                                const ILayerManagerPtr& LayerManager)
{
    TBaseObjectLayerTypeItemPersist::Read(Node, Obj, LayerManager);
    Checked<TRectangleObjectTypeItem>(Obj);
}

std::unique_ptr<TBaseObjectLayerItem>
TRectangleObjectTypeLayerItemPersist::CreateObject(TObjectMapLayer* DestLayer)
{
    return std::make_unique<TRectangleObjectTypeItem>(DestLayer);
}

} // namespace gpn
