/*
 * Saves and loads a shape key by adding one "showAll" node to what the base persister handles.
 */
#include "gpnShapeLegendObjectLayerItemPersist.h"

#include "gpnMapDocLayerPersist.h"
#include "gpnShapeLegend.h"

namespace gpn {

void TShapeLegendObjectLayerItemPersist::Write(const TBaseObjectLayerItem* Obj, QDomElement& Node)
{
    TBaseObjectLayerTypeItemPersist::Write(Obj, Node);
    AppendChildText(Node, QStringLiteral("showAll"),
                    MapDocBoolText(Checked<const TShapeLegendObjectLayerItem>(Obj)->ShowAll()));
}

void TShapeLegendObjectLayerItemPersist::Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                                              const ILayerManagerPtr& LayerManager)
{
    TBaseObjectLayerTypeItemPersist::Read(Node, Obj, LayerManager);
    auto* key = Checked<TShapeLegendObjectLayerItem>(Obj);
    // The node is required. When it is missing this raises after the base settings are in, and the
    // object layer's persister then discards the decoration and stops reading.
    key->SetShowAll(ReadMapDocBool(
        RequiredChildText(Node, QStringLiteral("showAll"), QStringLiteral("Missing required node"))));
}

std::unique_ptr<TBaseObjectLayerItem>
TShapeLegendObjectLayerItemPersist::CreateObject(TObjectMapLayer* DestLayer)
{
    return std::make_unique<TShapeLegendObjectLayerItem>(DestLayer);
}

} // namespace gpn
