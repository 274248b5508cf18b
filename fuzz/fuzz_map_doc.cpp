// Map documents: the manifest and up to three entries (each "entry name",
// a line break, then its bytes) packed into a document, read into a map
// control and painted; a document that reads is written and must read again.
#include "FuzzMapControl.h"
#include "FuzzSupport.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnLayerFactory.h"
#include "gpnMapDoc.h"
#include "gpnMapDocResourcePersist.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QPainter>

namespace {

// Builds a document from the input, reads it into one map control, paints that, writes it to a
// second file and reads this into a fresh control. The reader and the writer share this type
// string and the same kind of persist factory, so both sides agree on the format. A trv::Exception
// while packing, first reading or writing ends the input quietly; only one from the second read
// traps.
const QString MapDocFuzzType = QStringLiteral("ForecastDeskMap");

gpn::ILayerFactoryPtr MapDocFuzzLayers()
{
    const gpn::ILayerFactoryPtr Factory = gpn::TLayerFactory::GetObject();
    gpn::TLayerFactory::PopulateDefault(Factory);
    Factory->Register(
        QStringLiteral("InfoQueryPointLayer"),
        gpn::TCreateLayerAnonFunc([](const gpn::ILayerManagerPtr& M) -> std::unique_ptr<gpn::TBaseMapLayer> {
            return std::make_unique<gpn::TInfoQueryPointLayer>(M);
        }));
    return Factory;
}

gpn::IMapDocLayerPersistFactoryPtr MapDocFuzzPersists()
{
    const gpn::IMapDocLayerPersistFactoryPtr Persists = gpn::TMapDocLayerPersistFactory::GetObject();
    gpn::TMapDocLayerPersistFactory::PopulateDefault(Persists);
    return Persists;
}

// Reads the document with small limits: a grid or entry of the fuzzer's
// making stays within its memory.
void ReadDoc(const QString& File, gpn::TGeoPaneControl& Map)
{
    gpn::TMapDocReader Reader(MapDocFuzzType, MapDocFuzzLayers(), MapDocFuzzPersists());
    // Entries are limited to 1 MiB and grids to 65536 cells, on the second read as well as the
    // first.
    Reader.SetMaxEntrySize(1 << 20);
    Reader.SetMaxGridCells(1 << 16);
    Reader.Read(File, &Map);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    trvfuzz::RegisterMapImages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Parts = trvfuzz::Parts(Data, Size, 4);
    trvfuzz::CheckXmlPromise(Parts[0], QStringLiteral("manifest"));
    // Without a line break indexOf gives -1, so mid(0) checks the whole part, although the packing
    // loop below leaves that part out.
    for (int i = 1; i < 4; ++i)
        trvfuzz::CheckXmlPromise(Parts[i].mid(Parts[i].indexOf('\n') + 1), QStringLiteral("entry"));
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::Folder() + "/a.mdoc";
    try {
        gpn::TMapDocResourcePersist Doc(File, gpn::pmWrite);
        Doc.Write(QString(), QStringLiteral("manifest"), Parts[0]);
        for (int i = 1; i < 4; ++i) {
            const qsizetype Line = Parts[i].indexOf('\n');
            if (Line < 0)
                continue;
            const QString Entry = QString::fromUtf8(Parts[i].left(Line));
            // Splits at the first backslash: "a\b\c" gives item "a" and entry "b\c", while a plain
            // "abc" goes under item "x".
            const qsizetype Cut = Entry.indexOf(QLatin1Char('\\'));
            QString Item = Cut < 0 ? QStringLiteral("x") : Entry.left(Cut);
            // An empty item is where the manifest is stored too, so "_meta\info" lands beside it.
            if (Item == QLatin1String("_meta"))
                Item.clear();
            Doc.Write(Item, Cut < 0 ? Entry : Entry.mid(Cut + 1), Parts[i].mid(Line + 1));
        }
        Doc.Commit();
    } catch (const trv::Exception&) {
        return 0;
    }
    auto Map = trvfuzz::NewMapControl();
    try {
        ReadDoc(File, *Map);
    } catch (const trv::Exception&) {
        // Only a document that reads has to survive the round trip.
        return 0;
    }
    QImage Image(Map->size(), QImage::Format_ARGB32);
    Image.fill(Qt::white);
    {
        // The inner block ends the painter before the map is written.
        QPainter Painter(&Image);
        Map->PaintMap(Painter);
    }
    const QString Again = trvfuzz::Folder() + "/b.mdoc";
    try {
        gpn::TMapDocWriter(MapDocFuzzType, MapDocFuzzPersists())
            .Write(Again, Map.get(), gpn::erpEmbedIfPossible);
    } catch (const trv::Exception&) {
        return 0;
    }
    auto Second = trvfuzz::NewMapControl();
    try {
        ReadDoc(Again, *Second);
    } catch (const trv::Exception&) {
        __builtin_trap(); // what a save writes must read back
    }
    return 0;
}
