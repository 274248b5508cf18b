#pragma once

// Persisters of the object layer's decorations, one per kind, found by the
// kind's key ("COMPASSROSE", "TEXT", "SHAPELEGEND", "LEGEND", "RECTANGLE").

#include "gpnLayerManager.h"

#include <QDomElement>
#include <QString>

#include <memory>

namespace gpn {

class TBaseObjectLayerItem;
class TObjectMapLayer;

class IObjectLayerTypeItemPersist
{
public:
    virtual ~IObjectLayerTypeItemPersist() = default;
    // Sets the decoration from an "object" element.
    virtual void Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                      const ILayerManagerPtr& LayerManager) = 0;
    // Sets the element's attributes and appends the kind's children.
    virtual void Write(const TBaseObjectLayerItem* Obj, QDomElement& Node) = 0;
    // A new decoration of the persister's kind for DestLayer, not yet added.
    virtual std::unique_ptr<TBaseObjectLayerItem> CreateObject(TObjectMapLayer* DestLayer) = 0;
};

using IObjectLayerTypeItemPersistPtr = std::shared_ptr<IObjectLayerTypeItemPersist>;

class TObjectLayerTypeItemPersistFactory
{
public:
    // A new persister for the key (exact case), or null.
    static IObjectLayerTypeItemPersistPtr GetObject(const QString& ObjectType);
};

} // namespace gpn
