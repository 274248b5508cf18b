// Place-name pins: "Peaks.xml" or "Towns.shp" with its index and table, read
// and drawn as callouts into a small map, zoomed out and far in.
#include "FuzzSupport.h"
#include "gpnLayerManager.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"
#include "skvPlaceNamePinRenderer.h"
#include "skvPlaceNamePins.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

// The first byte picks the file: 'X' the pin list, anything else the
// shapefile (parts: ".shp", ".shx", ".dbf").
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    trvfuzz::ClearFolder();
    QString File;
    if (Data[0] == 'X') {
        trvfuzz::CheckXmlPromise(trvfuzz::Bytes(Data + 1, Size - 1), QStringLiteral("Peaks.xml"));
        File = trvfuzz::WriteFile("Peaks.xml", trvfuzz::Bytes(Data + 1, Size - 1));
    } else {
        const auto Parts = trvfuzz::Parts(Data + 1, Size - 1, 3);
        File = trvfuzz::WriteFile("Towns.shp", Parts[0]);
        trvfuzz::WriteFile("Towns.shx", Parts[1]);
        trvfuzz::WriteFile("Towns.dbf", Parts[2]);
    }
    sk::TPlaceNamePins Names;
    try {
        Names.LoadFromFile(File);
    } catch (const trv::Exception&) {
        return 0;
    }
    auto Manager = gpn::TLayerManagerFactory::GetObject();
    gpn::TWorld World(gpn::TLatLonWorldSystemFactory::GetObject());
    gpn::TWorldViewport Viewport(&World);
    Viewport.SetViewSize(QSize(48, 32));
    gpn::TPinMapLayer Layer(Manager);
    sk::TPlaceNamePinRenderer Renderer;
    Layer.SetPinRenderer(&Renderer);
    for (auto& Pin : Names.Pins())
        Layer.Pins().push_back(std::move(Pin));
    QImage Image(48, 32, QImage::Format_ARGB32);
    for (const long double Scale : {0.1L, 1e6L}) {
        try {
            Viewport.SetScale(Scale);
            Viewport.SetCenter(gpn::TMapPoint(174, -41));
            Image.fill(Qt::blue);
            QPainter Painter(&Image);
            Layer.Paint(World, Viewport, Painter);
        } catch (const trv::Exception&) {
        }
    }
    return 0;
}
