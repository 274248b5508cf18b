// The object layer's entry of a map document: its decorations (text boxes,
// compass roses, legends, rectangles) read into a map control's object layer
// and painted into a small image, then written and read once more.
#include "FuzzMapControl.h"
#include "FuzzSupport.h"
#include "gpnMapDocResourcePersist.h"
#include "gpnObjectMapLayer.h"
#include "gpnObjectMapLayerPersist.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>

namespace {

// Kept for the process's life: a widget must not outlive the application
// object, which static destruction would not ensure.
gpn::TGeoPaneControl* Map = nullptr;
std::unique_ptr<gpn::TMapDocResourcePersist> Archive;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    trvfuzz::RegisterMapImages();
    Map = trvfuzz::NewMapControl().release();
    trvfuzz::ClearFolder();
    // Entries name no resources; an empty document stands for the archive.
    const QString Doc = trvfuzz::Folder() + "/../objects.mdoc";
    {
        gpn::TMapDocResourcePersist Empty(Doc, gpn::pmWrite);
        Empty.WriteText(QString(), QStringLiteral("manifest"), QStringLiteral("<mapDoc/>"));
        Empty.Commit();
    }
    Archive = std::make_unique<gpn::TMapDocResourcePersist>(Doc, gpn::pmRead);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QDomDocument Doc;
    try {
        Doc = trvfuzz::ReadXml(trvfuzz::Bytes(Data, Size), QStringLiteral("objects"));
    } catch (const trv::Exception&) {
        return 0;
    }
    gpn::TObjectMapLayer* Layer = Map->SpecialObjectLayer();
    while (Layer->Objects().Count())
        Layer->Objects().Delete(0);
    try {
        gpn::TObjectMapLayerPersist().ReadLayer(*Archive, Layer, Doc.documentElement());
    } catch (const trv::Exception&) {
    }
    QImage Image(Map->size(), QImage::Format_ARGB32);
    Image.fill(Qt::white);
    {
        QPainter Painter(&Image);
        Map->PaintMap(Painter);
    }
    try {
        QDomDocument Written;
        QDomElement Data = Written.createElement(QStringLiteral("data"));
        Written.appendChild(Data);
        gpn::TObjectMapLayerPersist().WriteLayer(*Archive, Layer, Data, gpn::erpKeepExternal);
        while (Layer->Objects().Count())
            Layer->Objects().Delete(0);
        gpn::TObjectMapLayerPersist().ReadLayer(*Archive, Layer, Data);
    } catch (const trv::Exception&) {
    }
    return 0;
}
