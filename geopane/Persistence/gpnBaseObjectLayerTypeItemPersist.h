#pragma once

// The part every decoration shares in its "object" element: kind, anchors,
// name, visibility, rectangle, background, border and lock.

#include "gpnObjectLayerTypeItemPersist.h"

namespace gpn {

class TBaseObjectLayerTypeItemPersist : public IObjectLayerTypeItemPersist
{
public:
    void Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
              const ILayerManagerPtr& LayerManager) override;
    void Write(const TBaseObjectLayerItem* Obj, QDomElement& Node) override;

protected:
    // Obj as the kind's class, or EArgumentException "Obj".
    template <typename TKind, typename TItem> static TKind* Checked(TItem* Obj)
    {
        auto* item = dynamic_cast<TKind*>(Obj);
        if (!item)
            throw trv::EArgumentException(QStringLiteral("Obj"));
        return item;
    }
};

} // namespace gpn
