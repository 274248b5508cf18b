/*
 * Saves and loads an object layer by handing each decoration to the persister its key selects.
 * Saving creates an "object" element per decoration and lets the persister fill it; loading goes
 * through those elements in document order. The archive is not used in either direction.
 */
#include "gpnObjectMapLayerPersist.h"

#include "gpnObjectLayerTypeItemPersist.h"
#include "gpnObjectMapLayer.h"
#include "trvControlStringConversion.h"

namespace gpn {

void TObjectMapLayerPersist::WriteLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer, QDomElement& Node,
                                        TMapDocExternalResourcePolicy)
{
    TObjectMapLayer* layer = CheckedLayer<TObjectMapLayer>(Layer);
    Node.setAttribute(QStringLiteral("viewSize"), trv::SizeToString(layer->PreviousViewSize()));
    const TObjectLayerItemList& objects = layer->Objects();
    for (int i = 0; i < objects.Count(); ++i) {
        const TBaseObjectLayerItem* item = objects[i];
        // Image decorations have no key and are left out.
        if (dynamic_cast<const TImageObjectLayerItem*>(item))
            continue;
        const IObjectLayerTypeItemPersistPtr persist =
            TObjectLayerTypeItemPersistFactory::GetObject(item->GetObjectClassType());
        // Tested before the element is created, so a decoration without a persister leaves no
        // empty "object" behind.
        if (!persist)
            continue;
        QDomElement element = Node.ownerDocument().createElement(QStringLiteral("object"));
        Node.appendChild(element);
        persist->Write(item, element);
    }
}

void TObjectMapLayerPersist::ReadLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer, const QDomElement& Node)
{
    TObjectMapLayer* layer = CheckedLayer<TObjectMapLayer>(Layer);
    layer->SetPreviousViewSize(trv::StringToSize(Node.attribute(QStringLiteral("viewSize"))));
    for (QDomElement element = Node.firstChildElement(QStringLiteral("object")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("object"))) {
        const IObjectLayerTypeItemPersistPtr persist =
            TObjectLayerTypeItemPersistFactory::GetObject(element.attribute(QStringLiteral("type")));
        // An unknown or missing type is passed over, and the decorations after it still load.
        if (!persist)
            continue;
        std::unique_ptr<TBaseObjectLayerItem> item = persist->CreateObject(layer);
        // Filled while still owned here: if Read raises, the unfinished decoration is destroyed
        // and does not reach the layer.
        persist->Read(element, item.get(), layer->GetLayerManager());
        layer->Objects().Add(std::move(item));
    }
}

} // namespace gpn
