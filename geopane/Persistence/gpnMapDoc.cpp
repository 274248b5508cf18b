/*
 * Carries the state of a map control into an XML manifest inside an archive, and back again. The
 * manifest's root holds title, scale, centre and world system, followed by the lists "layers" and
 * "specialLayers". For each entry the common property functions handle identity, name and area,
 * while a persister looked up by layer type handles the content and may use the same archive.
 * Writing adds the manifest last and then calls Commit, without which nothing reaches the file.
 * Reading checks the root before it touches the control, then sets world, title and layers, and
 * finally scale and centre.
 */
#include "gpnMapDoc.h"

#include "gpnBaseRasterMapLayer.h"
#include "gpnGeoPaneControl.h"
#include "gpnNumberText.h"
#include "nrkWorld.h"
#include "nrkWorldSystemFactory.h"
#include "trvXml.h"

#include <QDomDocument>
#include <QLoggingCategory>

namespace gpn {

namespace {

Q_LOGGING_CATEGORY(lcMapDoc, "geopane.mapdoc")

const char* const kRootAttributes[] = {"version",   "docTypeID", "mapTitle",
                                       "zoomScale", "center",    "refsystem"};

// Write and Read call this before they open an archive, so a bad argument touches no file. Both
// use the layer manager afterwards without testing it again.
void CheckControl(TGeoPaneControl* MapControl)
{
    if (!MapControl)
        throw trv::EArgumentException(QStringLiteral("MapControl"));
    if (!MapControl->LayerManager())
        throw trv::EArgumentNilException(QStringLiteral("MapControl.LayerManager"));
}

} // namespace

TMapDocWriter::TMapDocWriter(const QString& DocumentTypeID,
                             const IMapDocLayerPersistFactoryPtr& LayerPersistFactory)
    : FDocumentTypeID(DocumentTypeID), FLayerPersistFactory(LayerPersistFactory)
{
    if (!FLayerPersistFactory)
        throw trv::EArgumentNilException(QStringLiteral("LayerPersistFactory"));
}

void TMapDocWriter::Write(const QString& FileName, TGeoPaneControl* MapControl,
                          TMapDocExternalResourcePolicy ExtResPolicy)
{
    CheckControl(MapControl);
    const ILayerManagerPtr& manager = MapControl->LayerManager();
    // The persisters add their own entries to this archive while the layer lists are written. When
    // one of them throws, its destructor discards all that was collected.
    TMapDocResourcePersist archive(FileName, pmWrite);

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("mapDoc"));
    doc.appendChild(root);
    const IWorldSystemPtr system = MapControl->WorldSystem();
    root.setAttribute(QStringLiteral("version"), 1);
    root.setAttribute(QStringLiteral("docTypeID"), FDocumentTypeID);
    root.setAttribute(QStringLiteral("mapTitle"), manager->GetTitle());
    const TWorldViewport* viewport = MapControl->Viewport();
    // Seventeen significant digits are enough to identify a double exactly, so the scale survives
    // being written and read. A control without a viewport writes scale 1 and a default centre.
    root.setAttribute(QStringLiteral("zoomScale"),
                      FormatPointFloat("%.17g", viewport ? double(viewport->Scale()) : 1.0));
    root.setAttribute(QStringLiteral("center"),
                      (viewport ? viewport->GetCenter() : TMapPoint()).ToString(false));
    // The reader refuses a root that lacks this attribute, so a control without a world system
    // writes the word "null" instead of leaving it out.
    root.setAttribute(QStringLiteral("refsystem"), system ? system->Identifier() : QStringLiteral("null"));

    auto writeList = [&](const TMapLayerList& Layers, const QString& ListName) {
        QDomElement list = doc.createElement(ListName);
        root.appendChild(list);
        for (TBaseMapLayer* layer : Layers.ToVector()) {
            // The lookup comes before the element is made, so a layer without a persister leaves
            // no empty entry in the manifest.
            const IMapDocLayerPersistPtr persist =
                FLayerPersistFactory->GetPersist(layer->GetLayerClassName());
            if (!persist)
                continue;
            QDomElement entry = doc.createElement(QStringLiteral("layer"));
            list.appendChild(entry);
            QDomElement attributes = doc.createElement(QStringLiteral("attributes"));
            entry.appendChild(attributes);
            // The reader passes over an entry that has no "data" element, so it is made even for a
            // persister that adds nothing to it.
            QDomElement data = doc.createElement(QStringLiteral("data"));
            entry.appendChild(data);
            WriteDefaultLayerProperties(layer, entry);
            WriteAttributes(layer, attributes);
            persist->WriteLayer(archive, layer, data, ExtResPolicy);
        }
    };
    writeList(manager->GetLayers(), QStringLiteral("layers"));
    writeList(manager->GetSpecialLayers(), QStringLiteral("specialLayers"));

    // Fixed attribute order and characters XML cannot hold stood in for: the
    // manifest reads back, and one map always saves to the same bytes.
    archive.WriteText(QString(), QStringLiteral("manifest"), QString::fromUtf8(trv::XmlDocumentToBytes(doc)));
    // The manifest has to be in the archive by now: Commit closes it, and a later Write would be
    // refused.
    archive.Commit();
}

TMapDocReader::TMapDocReader(const QString& DocumentTypeID, const ILayerFactoryPtr& LayerFactory,
                             const IMapDocLayerPersistFactoryPtr& LayerPersistFactory)
    : FDocumentTypeID(DocumentTypeID), FLayerFactory(LayerFactory), FLayerPersistFactory(LayerPersistFactory)
{
    if (!FLayerFactory)
        throw trv::EArgumentException(QStringLiteral("LayerFactory"));
    if (!FLayerPersistFactory)
        throw trv::EArgumentNilException(QStringLiteral("LayerPersistFactory"));
}

void TMapDocReader::Read(const QString& FileName, TGeoPaneControl* MapControl)
{
    CheckControl(MapControl);
    // Cleared before the file is opened, so that a Read which fails as a whole does not leave the
    // reasons of the one before.
    FSkippedLayers.clear();
    TMapDocResourcePersist archive(FileName, pmRead);
    // The limits are set ahead of the first read because the manifest is itself an entry that the
    // size limit applies to.
    archive.SetMaxEntrySize(FMaxEntrySize);
    archive.SetMaxGridCells(FMaxGridCells);

    QDomDocument doc;
    const QString manifest = archive.ReadText(QString(), QStringLiteral("manifest"));
    // Both kinds of parse failure reach the caller as EMapDocReaderError. A refusal keeps its
    // message unchanged, while other errors get the document's name put before them.
    try {
        doc = trv::XmlParseText(manifest, QStringLiteral("The manifest of \"%1\"").arg(FileName));
    } catch (const trv::EXmlDocRefused& e) {
        throw EMapDocReaderError(e.Message());
    } catch (const trv::EXmlDocError& e) {
        throw EMapDocReaderError(
            QStringLiteral("The manifest of \"%1\" is not XML: %2").arg(FileName, e.Message()));
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw EMapDocReaderError(QStringLiteral("MapDoc root node is null"));
    // With every name present, the attribute() calls on the root below cannot fall back to their
    // empty default.
    for (const char* name : kRootAttributes)
        if (!root.hasAttribute(QLatin1String(name)))
            throw trv::Exception(QStringLiteral("One or more required attributes is missing"));
    const int64_t version = trv::StrToInt64(root.attribute(QStringLiteral("version")));
    const double zoomScale = StrToFloatPointFirst(root.attribute(QStringLiteral("zoomScale")));
    if (version > 1)
        throw EMapDocReaderError(
            QStringLiteral("This file has been saved using a more recent version of the application."));
    if (root.attribute(QStringLiteral("docTypeID")) != FDocumentTypeID)
        throw EMapDocReaderError(QStringLiteral("Invalid DocTypeID"));
    // Converted here although it is used last: an exception from the conversion then comes before
    // the control is changed.
    const TMapPoint center(root.attribute(QStringLiteral("center")));

    // When the identifier yields no system, the control keeps the world it has. This step must
    // stay ahead of the viewport lookup at the end, which would otherwise miss a viewport made
    // here.
    if (const IWorldSystemPtr system =
            TWorldSystemFactory::GetObject(root.attribute(QStringLiteral("refsystem"))))
        MapControl->CreateWorldAndViewport(system);
    const ILayerManagerPtr manager = MapControl->LayerManager();
    manager->SetTitle(root.attribute(QStringLiteral("mapTitle")));

    auto readList = [&](const QString& ListName, bool Special) {
        // A document without this list gives a null element, whose first child is null too, so the
        // loop ends at once.
        const QDomElement list = root.firstChildElement(ListName);
        for (QDomElement entry = list.firstChildElement(QStringLiteral("layer")); !entry.isNull();
             entry = entry.nextSiblingElement(QStringLiteral("layer"))) {
            // An entry lacking one of the common attributes is passed over without a line in
            // FSkippedLayers.
            if (!HasDefaultLayerProperties(entry))
                continue;
            const QString type = entry.attribute(QStringLiteral("type"));
            try {
                const IMapDocLayerPersistPtr persist = FLayerPersistFactory->GetPersist(type);
                if (!persist) {
                    qCWarning(lcMapDoc).noquote()
                        << QStringLiteral(
                               "Layer \"%1\" of \"%2\" left out: no layer kind \"%3\" is registered")
                               .arg(entry.attribute(QStringLiteral("name")), FileName, type);
                    continue;
                }
                // Owns an ordinary layer until it is inserted, so an exception on the way frees
                // it. For a special layer it stays empty, since the manager already has that
                // layer; it is changed in place and keeps whatever was set before a failure.
                std::unique_ptr<TBaseMapLayer> created;
                TBaseMapLayer* layer = nullptr;
                if (Special) {
                    layer = manager->GetSpecialLayerWithType(type);
                } else {
                    created = FLayerFactory->CreateLayer(type, manager);
                    layer = created.get();
                    if (!layer)
                        qCWarning(lcMapDoc).noquote()
                            << QStringLiteral(
                                   "Layer \"%1\" of \"%2\" left out: the layer factory makes no \"%3\"")
                                   .arg(entry.attribute(QStringLiteral("name")), FileName, type);
                }
                if (!layer)
                    continue;
                const QDomElement data = entry.firstChildElement(QStringLiteral("data"));
                if (data.isNull())
                    continue;
                // The identity has to be set before the content is read, because
                // LayerResourceFolder derives the archive folder from it.
                ReadDefaultLayerProperties(entry, layer);
                persist->ReadLayer(archive, layer, data);
                // Rendering happens inside the try block, so a raster layer that cannot be
                // rendered counts as a failed entry and, if ordinary, is not inserted.
                if (auto* raster = dynamic_cast<TBaseRasterMapLayer*>(layer))
                    raster->Render();
                // Read does not itself clear the list: with three layers present the new one goes
                // in at index 3. Appending also keeps the order in which the entries were written.
                if (created)
                    manager->GetLayers().Insert(manager->GetLayers().Count(), std::move(created));
            } catch (const std::exception& e) {
                // One bad entry does not spoil the document; the host may
                // show why it was left out.
                FSkippedLayers << QStringLiteral("%1 (%2): %3")
                                      .arg(entry.attribute(QStringLiteral("name")), type,
                                           QString::fromUtf8(e.what()));
            }
        }
    };
    readList(QStringLiteral("layers"), false);
    readList(QStringLiteral("specialLayers"), true);

    // A control that has no world yet (and got none from the document) has
    // no viewport to place.
    if (TWorldViewport* viewport = MapControl->Viewport()) {
        viewport->SetScale(zoomScale);
        viewport->SetCenter(center);
    }
}

} // namespace gpn
