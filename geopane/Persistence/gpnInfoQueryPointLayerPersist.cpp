/*
 * Writes one element per query point and turns each such element back into a new point in the
 * layer. Order is kept both ways, as the list is walked by index and the elements in document
 * order.
 */
#include "gpnInfoQueryPointLayerPersist.h"

#include "gpnInfoQueryPointsLayer.h"

namespace gpn {

void TInfoQueryPointLayerPersist::WriteLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer, QDomElement& Node,
                                             TMapDocExternalResourcePolicy)
{
    const TInfoQueryPointList& points = CheckedLayer<TInfoQueryPointLayer>(Layer)->Points();
    for (int i = 0; i < points.Count(); ++i) {
        QDomElement item = Node.ownerDocument().createElement(QStringLiteral("iqpoint"));
        Node.appendChild(item);
        AppendChildText(item, QStringLiteral("color"), MapDocColorText(points[i]->Color()));
        AppendChildText(item, QStringLiteral("label"), points[i]->PointLabel());
        AppendChildText(item, QStringLiteral("point"), points[i]->Point().ToString(false));
    }
}

void TInfoQueryPointLayerPersist::ReadLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer,
                                            const QDomElement& Node)
{
    TInfoQueryPointLayer* layer = CheckedLayer<TInfoQueryPointLayer>(Layer);
    for (QDomElement item = Node.firstChildElement(QStringLiteral("iqpoint")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("iqpoint"))) {
        auto point = std::make_unique<TInfoQueryPoint>();
        // A missing child raises nothing by itself: the null element's text is an empty string,
        // which goes on to the conversion or setter.
        point->SetColor(ReadMapDocColor(item.firstChildElement(QStringLiteral("color")).text()));
        point->SetPointLabel(item.firstChildElement(QStringLiteral("label")).text());
        point->SetPoint(TMapPoint(item.firstChildElement(QStringLiteral("point")).text()));
        // Added only once its three values are set; if a later entry raises, the points before it
        // stay in the layer.
        layer->Points().Add(std::move(point));
    }
}

} // namespace gpn
