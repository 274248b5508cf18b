/*
 * Saves and loads a ruler layer as two lists of "ruler" elements. A ruler's orientation is not
 * written into its element: it follows from the list that holds it, so each list name must stay
 * paired with the same orientation in both directions.
 */
#include "gpnRulerMapLayerPersist.h"

#include "gpnNumberText.h"
#include "gpnRulersMapLayer.h"

namespace gpn {

namespace {

void WriteRulers(QDomElement& Node, const QString& ListName, const TRulerItems& Rulers)
{
    QDomElement list = Node.ownerDocument().createElement(ListName);
    Node.appendChild(list);
    for (const auto& ruler : Rulers) {
        QDomElement item = Node.ownerDocument().createElement(QStringLiteral("ruler"));
        list.appendChild(item);
        // Four decimals are kept: 12.34567 is saved as 12.3457.
        AppendChildText(item, QStringLiteral("location"), FormatPointFloat("%.4f", double(ruler->Location)));
        AppendChildText(item, QStringLiteral("color"), MapDocColorText(ruler->Color));
    }
}

void ReadRulers(TRulerMapLayer& Layer, const QDomElement& Node, const QString& ListName,
                TRulerOrientation Orientation)
{
    // A missing list gives a null element, whose first child is null as well, so the loop does not
    // run and the layer gets no rulers of that kind.
    const QDomElement list = Node.firstChildElement(ListName);
    for (QDomElement item = list.firstChildElement(QStringLiteral("ruler")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("ruler"))) {
        auto ruler = std::make_unique<TRulerItem>();
        ruler->Orientation = Orientation;
        ruler->Location = ReadMapDocFloat(item.firstChildElement(QStringLiteral("location")).text());
        ruler->Color = ReadMapDocColor(item.firstChildElement(QStringLiteral("color")).text());
        // Rulers go in one at a time, so if reading a later one raises, those before it stay in
        // the layer.
        Layer.Add(std::move(ruler));
    }
}

} // namespace

void TRulerMapLayerPersist::WriteLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer, QDomElement& Node,
                                       TMapDocExternalResourcePolicy)
{
    TRulerMapLayer* layer = CheckedLayer<TRulerMapLayer>(Layer);
    WriteRulers(Node, QStringLiteral("vrulers"), layer->VRulers());
    WriteRulers(Node, QStringLiteral("hrulers"), layer->HRulers());
}

void TRulerMapLayerPersist::ReadLayer(TMapDocResourcePersist&, TBaseMapLayer* Layer, const QDomElement& Node)
{
    TRulerMapLayer* layer = CheckedLayer<TRulerMapLayer>(Layer);
    ReadRulers(*layer, Node, QStringLiteral("vrulers"), roVertical);
    ReadRulers(*layer, Node, QStringLiteral("hrulers"), roHorizontal);
}

} // namespace gpn
