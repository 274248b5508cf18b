/*
 * Saves and loads a shapefile layer as a link to its file plus a colour. The shapes do not go into
 * the archive, so the policy on external resources has no effect here.
 */
#include "gpnShapeFileLayerPersist.h"

#include "gpnShapeFileLayer.h"
#include "trvShapeFile.h"

namespace gpn {

void TShapeFileLayerPersist::WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                                        QDomElement& Node, TMapDocExternalResourcePolicy)
{
    TShapeFileLayer* layer = CheckedLayer<TShapeFileLayer>(Layer);
    // Tested before the first node is appended, as the file's name is needed below.
    if (!layer->ShpFile())
        throw trv::EInvalidOperation(
            QStringLiteral("The layer \"%1\" has no shapefile to save").arg(layer->LayerName()));
    AppendChildText(Node, QStringLiteral("resource"), QStringLiteral("linked"));
    AppendChildText(Node, QStringLiteral("filename"),
                    LinkedFileText(ResPersist, layer->ShpFile()->FileName()));
    AppendChildText(Node, QStringLiteral("color"), MapDocColorText(layer->Color()));
}

void TShapeFileLayerPersist::ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                                       const QDomElement& Node)
{
    TShapeFileLayer* layer = CheckedLayer<TShapeFileLayer>(Layer);
    const QString missing = QStringLiteral("Missing required node");
    const QString resource = RequiredChildText(Node, QStringLiteral("resource"), missing);
    const QString color = RequiredChildText(Node, QStringLiteral("color"), missing);
    // Tested before the file name is asked for, so another kind of resource is reported as such
    // and not as a missing node.
    if (resource != QLatin1String("linked"))
        throw trv::Exception(QStringLiteral("Unsupported resource type: ") + resource);
    const QString fileName = RequiredChildText(Node, QStringLiteral("filename"),
                                               QStringLiteral("Missing required node: filename"));
    // The required nodes have been read by now, so a missing one raises with the layer unchanged;
    // so does a file that cannot be resolved or loaded.
    layer->SetShpFile(TShapeFileLayer::LoadShpFile(
        ResolveLinkedFile(ResPersist, fileName, QStringLiteral("Linked resource not found: "))));
    layer->SetColor(ReadMapDocColor(color));
}

} // namespace gpn
