/*
 * Saves and loads a vector-file layer, its vector file either linked by name or embedded in the
 * archive as two entries. Loading follows the "resource" node that saving wrote. The embedded form
 * is written with a fixed decimal separator; reading it goes through ReadPointFirst, which is
 * handed a function that parses both entries with a given separator.
 */
#include "gpnVectorFileLayerPersist.h"

#include "gpnVectorFileLayer.h"
#include "idVectorFile.h"

#include <QBuffer>
#include <QFileInfo>

namespace gpn {

void TVectorFileLayerPersist::WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                                         QDomElement& Node, TMapDocExternalResourcePolicy ExtResPolicy)
{
    TVectorFileLayer* layer = CheckedLayer<TVectorFileLayer>(Layer);
    const std::shared_ptr<const idl::TVector>& vector = layer->VectorFile();
    if (!vector)
        throw trv::EInvalidOperation(
            QStringLiteral("The layer \"%1\" has no vector file to save").arg(layer->LayerName()));
    AppendChildText(Node, QStringLiteral("color"), MapDocColorText(layer->Color()));
    // A file that is not on disk cannot be linked, so it is embedded even under erpKeepExternal.
    if (ExtResPolicy == erpEmbedIfPossible || !QFileInfo(vector->FileName).isFile()) {
        AppendChildText(Node, QStringLiteral("resource"), QStringLiteral("embedded"));
        const QString folder = LayerResourceFolder(Layer);
        // Written from a copy: the stream form rewrites the header's file
        // type, and renders read the layer's vector file meanwhile.
        idl::TVector copy;
        copy.SetHeader(std::make_unique<idl::TVectorHeader>(*vector->Header()));
        copy.DecimalSeparator = MapDocDecimalSeparator;
        // The vector and its header each hold a separator and are saved by separate calls below,
        // so both are set.
        copy.Header()->SetDecimalSeparator(MapDocDecimalSeparator);
        for (int32_t i = 0; i < vector->Count(); ++i)
            copy.AddFeature(std::make_unique<idl::TFeature>(*vector->GetFeature(i)));
        QBuffer data;
        data.open(QIODevice::WriteOnly);
        QBuffer header;
        header.open(QIODevice::WriteOnly);
        // The data is saved before the header: this call rewrites the file type in the copy's
        // header, and the header entry saved next carries the rewritten type. Swapping the two
        // would store the old one.
        copy.SaveToStream(data);
        copy.Header()->SaveToStream(header);
        ResPersist.Write(folder, QStringLiteral("vectordata"), data.data());
        ResPersist.Write(folder, QStringLiteral("header"), header.data());
    } else {
        AppendChildText(Node, QStringLiteral("resource"), QStringLiteral("linked"));
        AppendChildText(Node, QStringLiteral("filename"), LinkedFileText(ResPersist, vector->FileName));
    }
}

void TVectorFileLayerPersist::ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                                        const QDomElement& Node)
{
    TVectorFileLayer* layer = CheckedLayer<TVectorFileLayer>(Layer);
    const QString missing = QStringLiteral("Missing required node");
    const QString color = RequiredChildText(Node, QStringLiteral("color"), missing);
    const QString resource = RequiredChildText(Node, QStringLiteral("resource"), missing);
    auto vector = std::make_shared<idl::TVector>();
    if (resource == QLatin1String("linked")) {
        const QString fileName = RequiredChildText(Node, QStringLiteral("filename"), missing);
        vector->LoadFromFile(
            ResolveLinkedFile(ResPersist, fileName, QStringLiteral("Linked resource not found: ")));
    } else if (resource == QLatin1String("embedded")) {
        const QString folder = LayerResourceFolder(Layer);
        // Both entries are read once, outside the function below. They are not const because
        // QBuffer takes a pointer to a QByteArray it may change.
        QByteArray headerBytes = ResPersist.Read(folder, QStringLiteral("header"));
        QByteArray data = ResPersist.Read(folder, QStringLiteral("vectordata"));
        vector = ReadPointFirst([&](QChar Separator) {
            // Each call starts with new objects and with buffers at their start, so nothing
            // carries over from a call made with another separator.
            auto read = std::make_shared<idl::TVector>();
            auto header = std::make_unique<idl::TVectorHeader>();
            // Set before the load, so that it applies while the header is parsed; the vector gets
            // the same one before its own load.
            header->SetDecimalSeparator(Separator);
            QBuffer headerStream(&headerBytes);
            headerStream.open(QIODevice::ReadOnly);
            header->LoadFromStream(headerStream);
            read->SetHeader(std::move(header));
            read->DecimalSeparator = Separator;
            QBuffer dataStream(&data);
            dataStream.open(QIODevice::ReadOnly);
            read->LoadFromStream(dataStream);
            // The layer's vector file writes its own files in the user's
            // format.
            read->DecimalSeparator = QChar();
            read->Header()->SetDecimalSeparator(QChar());
            return read;
        });
    } else {
        throw trv::Exception(QStringLiteral("Unsupported resoruce type: ") + resource);
    }
    // Reached only when the vector has loaded in full, so a failing file or entry leaves the
    // layer's current vector in place.
    layer->SetVectorFile(std::move(vector));
    layer->SetColor(ReadMapDocColor(color));
}

} // namespace gpn
