// Shape layers as the map draws them: the ".shp" loaded with its ".prj"
// datum (parts: ".shp", ".shx", ".prj"), then drawn into a small bitmap
// centred on the file's first point, zoomed out, near and far in.
#include "FuzzSupport.h"
#include "gpnBufferedMapLayer.h"
#include "gpnShapeFileLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"
#include "trvShapeFile.h"
#include "trvSysUtils.h"

#include <QImage>

// Writes the input's parts as a set of files, loads the shapes through the layer's own loader and
// draws them at three scales into one 40 by 30 bitmap. A file the loader refuses ends the run
// before any drawing.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Parts = trvfuzz::Parts(Data, Size, 3);
    trvfuzz::ClearFolder();
    const QString Shp = trvfuzz::WriteFile("a.shp", Parts[0]);
    if (!Parts[1].isEmpty())
        trvfuzz::WriteFile("a.shx", Parts[1]);
    if (!Parts[2].isEmpty())
        trvfuzz::WriteFile("a.prj", Parts[2]);
    std::unique_ptr<trv::TShpFile> File;
    try {
        File = gpn::TShapeFileLayer::LoadShpFile(Shp);
    } catch (const trv::Exception&) {
        return 0;
    }
    // Stays at 0, 0 when the file has neither a point nor a vertex in the first ring of its first
    // polygon. Each emptiness test guards the index used after it.
    gpn::TMapPoint Centre(0, 0);
    if (!File->Points().empty())
        Centre = gpn::TMapPoint(File->Points()[0].Point.X, File->Points()[0].Point.Y);
    else if (!File->PolygonShapes().empty() && !File->PolygonShapes()[0].Parts.empty() &&
             !File->PolygonShapes()[0].Parts[0].empty())
        Centre =
            gpn::TMapPoint(File->PolygonShapes()[0].Parts[0][0].X, File->PolygonShapes()[0].Parts[0][0].Y);
    gpn::TWorld World(gpn::TLatLonWorldSystemFactory::GetObject());
    gpn::TWorldViewport Viewport(&World);
    const QSize ViewSize(40, 30);
    Viewport.SetViewSize(ViewSize);
    const gpn::TWGS84ShapeFileProjection Projection;
    QImage Bitmap(ViewSize, QImage::Format_ARGB32);
    for (const long double Scale : {0.05L, 8.0L, 1e7L}) {
        gpn::TBufferRenderView View;
        // Never asks to stop, so a drawing runs to its end.
        View.ShouldStop = [] { return false; };
        Bitmap.fill(Qt::transparent);
        // Caught inside the loop, so a refusal at one scale still lets the next ones be tried.
        try {
            Viewport.SetScale(Scale);
            Viewport.SetCenter(Centre);
            View.ViewSize = ViewSize;
            View.VisibleArea = Viewport.GetVisibleMapArea();
            View.Local = Viewport.GetLocal();
            gpn::TShapeFileLayer::DrawShapeFile(*File, Projection, 0xFF000000u, View, Bitmap);
        } catch (const trv::Exception&) {
        }
    }
    return 0;
}
