/*
 * Stores a legend's link to its layer and its orientation as child nodes after the shared
 * attributes. The layer is saved by ID, not by content, so reading looks it up in the layer
 * manager and needs it to be there already. Without a manager the legend ends up with no layer.
 */
#include "gpnLegendObjectLayerItemPersist.h"

#include "gpnLegendObject.h"
#include "gpnMapDocLayerPersist.h"

namespace gpn {

void TLegendObjectLayerItemPersist::Write(const TBaseObjectLayerItem* Obj, QDomElement& Node)
{
    TBaseObjectLayerTypeItemPersist::Write(Obj, Node);
    const auto* legend = Checked<const TLegendObjectLayerItem>(Obj);
    const TBaseMapLayer* layer = legend->LegendLayer();
    // The ID is written in braces and upper case; the word "null" marks a legend with no layer.
    AppendChildText(Node, QStringLiteral("layerId"),
                    layer ? layer->LayerID().toString(QUuid::WithBraces).toUpper() : QStringLiteral("null"));
    AppendChildText(Node, QStringLiteral("orientation"), QString::number(int(legend->Orientation())));
}

void TLegendObjectLayerItemPersist::Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                                         const ILayerManagerPtr& LayerManager)
{
    TBaseObjectLayerTypeItemPersist::Read(Node, Obj, LayerManager);
    auto* legend = Checked<TLegendObjectLayerItem>(Obj);
    const QString missing = QStringLiteral("Missing required node");
    const QString layerId = RequiredChildText(Node, QStringLiteral("layerId"), missing);
    const QString orientation = RequiredChildText(Node, QStringLiteral("orientation"), missing);
    if (layerId == QLatin1String("null")) {
        legend->SetLegendLayer(nullptr);
    } else {
        // QUuid reports unreadable text as a null ID instead of raising, hence the test that
        // follows.
        const QUuid id = QUuid::fromString(layerId);
        if (id.isNull())
            throw trv::EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(layerId));
        legend->SetLegendLayer(LayerManager ? LayerManager->FindLayer(id) : nullptr);
    }
    const int64_t value = ReadMapDocInt(orientation);
    // Checked before the cast, which would accept other numbers without complaint.
    if (value != loHorizontal && value != loVertical)
        throw trv::EConvertError(QStringLiteral("'%1' is not a legend orientation").arg(orientation));
    legend->SetOrientation(TLegendOrientation(value));
}

std::unique_ptr<TBaseObjectLayerItem> TLegendObjectLayerItemPersist::CreateObject(TObjectMapLayer* DestLayer)
{
    return std::make_unique<TLegendObjectLayerItem>(DestLayer);
}

} // namespace gpn
