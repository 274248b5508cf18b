/*
 * Saves and loads a raster layer together with its image, either as a link to a file or as two
 * binary entries in the document's resources. The writer names the chosen form in the "resource"
 * node, and the reader branches on that text. Embedded data is checked in steps, from header to
 * cell count to byte count, before an image of full size is made. On reading, the image goes to
 * the layer first, and the base class then restores the general raster settings.
 */
#include "gpnIdrisiMapLayerPersist.h"

#include "gpnIdrisiMapLayer.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"

#include <QBuffer>
#include <QFileInfo>

namespace gpn {

namespace {

// The header and cells of an embedded image, checked before any cell buffer
// is made: the header's size within the document's limits and the cell
// bytes exactly what the header asks for.
std::unique_ptr<idl::TAbstractImage> ReadEmbeddedImage(const TMapDocResourcePersist& ResPersist,
                                                       const QString& Folder, idl::TAbstractImageClass Kind)
{
    QByteArray headerBytes = ResPersist.Read(Folder, QStringLiteral("header"));
    QByteArray cells = ResPersist.Read(Folder, QStringLiteral("imagedata"));
    // Each call parses into a new header from a new stream at byte 0, so an attempt with one
    // separator leaves nothing behind for another.
    const idl::TImageHeader header = ReadPointFirst([&](QChar Separator) {
        idl::TImageHeader read;
        read.DecimalSeparator = Separator;
        QBuffer headerStream(&headerBytes);
        headerStream.open(QIODevice::ReadOnly);
        read.LoadFromStream(headerStream);
        // The image made from it takes the values, not the separator (Copy
        // keeps the image's own), so it writes its files in the user's format.
        return read;
    });
    const QString entry = TMapDocResourcePersist::EntryName(Folder, QStringLiteral("imagedata"));
    // Each size is tested by itself because two negative sizes have a positive product: -2 x -3
    // would pass as 6 cells.
    if (header.Width <= 0 || header.Height <= 0)
        throw trv::EReadError(QStringLiteral("The embedded image %1 has %2 x %3 cells")
                                  .arg(entry)
                                  .arg(header.Width)
                                  .arg(header.Height));
    // Widened before multiplying: 70000 x 70000 is 4900000000, beyond the 32-bit limit of
    // 2147483647.
    const int64_t cellCount = int64_t(header.Width) * int64_t(header.Height);
    if (cellCount > ResPersist.MaxGridCells())
        throw trv::EReadError(QStringLiteral("The embedded image %1 has %2 x %3 cells, more than %4")
                                  .arg(entry)
                                  .arg(header.Width)
                                  .arg(header.Height)
                                  .arg(ResPersist.MaxGridCells()));
    // The cell size of the kind, from a one-cell image of it.
    idl::TImageHeader probeHeader = header;
    // One cell is enough to ask the kind for its data type size, whatever size the header claims.
    probeHeader.Width = 1;
    probeHeader.Height = 1;
    const int64_t cellSize = Kind->Create(QString(), &probeHeader)->GetDataTypeSize();
    // Too few and too many bytes are both refused: a 100 x 50 image with 4-byte cells needs
    // exactly 20000.
    if (int64_t(cells.size()) != cellCount * cellSize)
        throw trv::EReadError(
            QStringLiteral("The embedded image %1 holds %2 bytes of cells; its header asks for %3")
                .arg(entry)
                .arg(cells.size())
                .arg(cellCount * cellSize));
    std::unique_ptr<idl::TAbstractImage> image = Kind->Create(QString(), &header);
    QBuffer cellStream(&cells);
    cellStream.open(QIODevice::ReadOnly);
    image->LoadFromStream(cellStream);
    return image;
}

} // namespace

void TIdrisiMapLayerPersist::WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                                        QDomElement& Node, TMapDocExternalResourcePolicy ExtResPolicy)
{
    TIdrisiMapLayer* layer = CheckedLayer<TIdrisiMapLayer>(Layer);
    idl::TAbstractImage* image = layer->Image();
    if (!image)
        throw trv::EInvalidOperation(
            QStringLiteral("The layer \"%1\" has no image to save").arg(layer->LayerName()));
    AppendChildText(Node, QStringLiteral("datatype"), image->ImageTypeID());
    // A link needs all three: the policy, a file name and a file that exists now. If the file has
    // been deleted since, the image is embedded instead of leaving a link to nothing.
    if (ExtResPolicy == erpKeepExternal && !image->FileName().isEmpty() &&
        QFileInfo(image->FileName()).isFile()) {
        AppendChildText(Node, QStringLiteral("resource"), QStringLiteral("linked"));
        AppendChildText(Node, QStringLiteral("filename"), LinkedFileText(ResPersist, image->FileName()));
    } else {
        AppendChildText(Node, QStringLiteral("resource"), QStringLiteral("embedded"));
        const QString folder = LayerResourceFolder(layer);
        // A copy, so that setting the document's separator doesn't change the header the image
        // goes on using.
        idl::TImageHeader header = *image->Header();
        header.DecimalSeparator = MapDocDecimalSeparator;
        QBuffer headerBytes;
        headerBytes.open(QIODevice::WriteOnly);
        header.SaveToStream(headerBytes);
        ResPersist.Write(folder, QStringLiteral("header"), headerBytes.data());
        QBuffer cells;
        cells.open(QIODevice::WriteOnly);
        image->SaveToStream(cells);
        ResPersist.Write(folder, QStringLiteral("imagedata"), cells.data());
    }
    TBaseRasterMapLayerPersist::WriteLayer(ResPersist, Layer, Node, ExtResPolicy);
}

void TIdrisiMapLayerPersist::ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                                       const QDomElement& Node)
{
    TIdrisiMapLayer* layer = CheckedLayer<TIdrisiMapLayer>(Layer);
    const QString missing = QStringLiteral("Missing required node");
    const QString dataType = RequiredChildText(Node, QStringLiteral("datatype"), missing);
    const QString resource = RequiredChildText(Node, QStringLiteral("resource"), missing);
    // Upper-cased, so the lookup gets the same key whatever the letter case in the document.
    const idl::TAbstractImageClass kind = idl::TImageFactory::GetImageClass(trv::UpperCase(dataType));
    if (!kind)
        throw trv::Exception(QStringLiteral("Unknown or unsupported image class: ") + dataType);
    std::unique_ptr<idl::TAbstractImage> image;
    if (resource == QLatin1String("linked")) {
        const QString fileName =
            RequiredChildText(Node, QStringLiteral("filename"), QStringLiteral("Missing node: filename"));
        image = kind->Open(
            ResolveLinkedFile(ResPersist, fileName, QStringLiteral("Linked resoruce not found: ")), true);
    } else if (resource == QLatin1String("embedded")) {
        // Writer and reader get the folder from the same function, so the layer must yield the
        // folder it had when saved.
        image = ReadEmbeddedImage(ResPersist, LayerResourceFolder(layer), kind);
    } else {
        throw trv::Exception(QStringLiteral("Unknown or unsupported resource type: ") + resource);
    }
    // The layer isn't changed until here, so a failed load leaves its previous image in place. The
    // move gives up ownership of the new one.
    layer->SetImage(std::move(image));
    TBaseRasterMapLayerPersist::ReadLayer(ResPersist, Layer, Node);
}

} // namespace gpn
