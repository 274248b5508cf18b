/*
 * Adds four colour nodes to the attributes of the base persister, and on reading rebuilds the rose
 * once they are set. Both directions run the base part first, which rejects null, and then check
 * the kind of object. Unlike the base part's optional colours, all four must be present.
 */
#include "gpnCompassRoseObjectLayerItemPersist.h"

#include "gpnCompassRoseObject.h"
#include "gpnMapDocLayerPersist.h"

namespace gpn {

void TCompassRoseObjectLayerItemPersist::Write(const TBaseObjectLayerItem* Obj, QDomElement& Node)
{
    TBaseObjectLayerTypeItemPersist::Write(Obj, Node);
    const auto* rose = Checked<const TCompassRoseObjectLayerItem>(Obj);
    AppendChildText(Node, QStringLiteral("lightColor"), MapDocColorText(rose->LightColor()));
    AppendChildText(Node, QStringLiteral("darkColor"), MapDocColorText(rose->DarkColor()));
    AppendChildText(Node, QStringLiteral("fontColor"), MapDocColorText(rose->FontColor()));
    AppendChildText(Node, QStringLiteral("lineColor"), MapDocColorText(rose->LineColor()));
}

void TCompassRoseObjectLayerItemPersist::Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
                                              const ILayerManagerPtr& LayerManager)
{
    TBaseObjectLayerTypeItemPersist::Read(Node, Obj, LayerManager);
    auto* rose = Checked<TCompassRoseObjectLayerItem>(Obj);
    const QString missing = QStringLiteral("Missing required node");
    // All four texts are fetched before the first colour is set, so a missing node raises while
    // the rose still has its old colours; the base attributes have been applied by then.
    const QString light = RequiredChildText(Node, QStringLiteral("lightColor"), missing);
    const QString dark = RequiredChildText(Node, QStringLiteral("darkColor"), missing);
    const QString font = RequiredChildText(Node, QStringLiteral("fontColor"), missing);
    const QString line = RequiredChildText(Node, QStringLiteral("lineColor"), missing);
    rose->SetLightColor(ReadMapDocColor(light));
    rose->SetDarkColor(ReadMapDocColor(dark));
    rose->SetFontColor(ReadMapDocColor(font));
    rose->SetLineColor(ReadMapDocColor(line));
    // The design was built in the default colours when the rose was made.
    rose->ReCreateCompassRoseVector();
    // Has to follow the rebuild, so that the drawing shows the new design.
    rose->ReDrawCompassRose();
}

std::unique_ptr<TBaseObjectLayerItem>
TCompassRoseObjectLayerItemPersist::CreateObject(TObjectMapLayer* DestLayer)
{
    return std::make_unique<TCompassRoseObjectLayerItem>(DestLayer);
}

} // namespace gpn
