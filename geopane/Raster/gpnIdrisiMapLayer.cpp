#include "gpnIdrisiMapLayer.h"

#include "gpnBitmap32RasterRenderer.h"
#include "gpnBufferedMapLayer.h"
#include "gpnColorCalcKinds.h"
#include "gpnColorCalcPersist.h"
#include "gpnColorCalcPersistFactory.h"
#include "gpnColorClassCalculator.h"
#include "gpnGeoPaneBasicPaletteLegendControl.h"
#include "gpnGeoPaneClassPaletteLegendControl.h"
#include "gpnGeoPaneGradientLegendControl.h"
#include "gpnGeoPaneMultipartGradientLegendControl.h"
#include "gpnGradientColorCalculator.h"
#include "gpnLayerPropertiesAttributesFrame.h"
#include "gpnLayerPropertiesBoundsFrame.h"
#include "gpnLayerPropertiesDialog.h"
#include "gpnLayerPropertiesDisplayFrame.h"
#include "gpnLayerPropertiesImageHeaderFrame.h"
#include "gpnMultipartGradientColorCalculator.h"
#include "idlIdrisiImageExporters.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "idlbIdrisiImages.h"
#include "trvBrowseFileDialogs.h"
#include "trvCancellationToken.h"
#include "trvExecutor.h"
#include "trvFileReplacer.h"
#include "trvMainThread.h"
#include "trvMemoryPolicy.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace gpn {

namespace {

QString Filter(const QString& Description, const QString& Ext)
{
    return QString::asprintf("%s|*.%s", qUtf8Printable(Description), qUtf8Printable(Ext));
}

// A save dialog for one kind of file; false when cancelled.
bool ChooseSaveFile(const QString& Description, const QString& Ext, QString& FileName)
{
    FileName.clear();
    return trv::BrowseForFileSave(QStringLiteral("Export"), FileName, Filter(Description, Ext), Ext);
}

// Keeps an image that nothing reads any more for the next regrid, when it is
// a regrid's in-memory image (one with a file would write itself back there).
void KeepImageForRegrid(TRegridBuffers& Buffers, std::unique_ptr<idl::TAbstractImage> Image)
{
    if (auto* regridded = dynamic_cast<TRegriddedImage*>(Image.get());
        regridded && Image->FileName().isEmpty()) {
        Image.release();
        Buffers.Image.reset(regridded);
    }
}

// The cells of an image the layer owns: an in-memory float image is read in
// place, so its cells are held once (a copy and a mask beside it took 5 more
// bytes a cell: 130 MB for a global 0.1-degree map); others are read once,
// now, since reading them cell by cell is slow.
std::shared_ptr<TIdrisiImageMapData> LayerMapData(idl::TAbstractImage* Image)
{
    const bool inMemory = Image->ClassType() == idl::TRealImage::Kind();
    return std::make_shared<TIdrisiImageMapData>(Image, !inMemory);
}

} // namespace

// One render of a new image. Its cancel mark is the only state the pool
// thread and the main thread both write (the pool reads it too: a render
// cancelled while it waits for a thread is dropped unrun); Layer is read on
// the main thread only, and only while the render is not cancelled (the
// layer cancels its render when it goes).
struct TIdrisiMapLayer::TImageRender
{
    const std::shared_ptr<trv::ICancellationToken> Cancel = trv::TCancellationTokenFactory::GetObject();
    bool Cancelled() const { return trv::IsCancelled(Cancel); }
    void MarkCancelled() const { trv::SetCancelled(Cancel); }
    TIdrisiMapLayer* Layer = nullptr;
    TRasterImageMaker MakeImage;
    TRasterCalcMaker MakeCalc;
    uint8_t Opacity = 255;
    // The size of the bitmap shown when the render began (empty: none).
    QSize ShownBitmapSize;
    // Readied on a thread of its own beside the image from this size on.
    int64_t ReadiedAheadBytes = 0;
    TRasterBufferStorePtr Store;
    std::function<void()> Shown;
    std::function<void(TImageRenderStep, const QString&)> Failed;
};

// What a render made: the image, its cells and calculator, and its buffers,
// whose Bitmap holds the colouring.
struct TIdrisiMapLayer::TRenderedImage
{
    std::unique_ptr<TRasterRenderBuffers> Buffers;
    std::unique_ptr<idl::TAbstractImage> Image;
    std::shared_ptr<TIdrisiImageMapData> MapData;
    IBaseColorCalculatorPtr Calc;
    bool Failed = false;
    TImageRenderStep FailedStep = irsMakeImage;
    QString Error;

    // Gives what was not installed back to the store.
    void Recycle(TRasterBufferStore& Store)
    {
        MapData.reset();
        if (!Buffers)
            return;
        KeepImageForRegrid(Buffers->Regrid, std::move(Image));
        Store.Give(std::move(Buffers));
    }
};

TIdrisiMapLayer::TIdrisiMapLayer(const ILayerManagerPtr& LayerManager)
    : TBaseRasterMapLayer(LayerManager), FRenderer(std::make_shared<TBitmap32RasterRenderer>()),
      FBufferStore(std::make_shared<TRasterBufferStore>()),
      FBitmapReadiedAheadBytes(int64_t(trv::OwnMappingBytes))
{}

TIdrisiMapLayer::~TIdrisiMapLayer()
{
    CancelImageRender();
}

void TIdrisiMapLayer::ShowImage(TRasterImageMaker MakeImage, TRasterCalcMaker MakeCalc,
                                std::function<void()> Shown,
                                std::function<void(TImageRenderStep Step, const QString& Message)> Failed)
{
    CancelImageRender();
    auto render = std::make_shared<TImageRender>();
    render->Layer = this;
    render->MakeImage = std::move(MakeImage);
    render->MakeCalc = std::move(MakeCalc);
    render->Opacity = Opacity();
    if (const QImage* shown = Bitmap())
        render->ShownBitmapSize = shown->size();
    render->ReadiedAheadBytes = FBitmapReadiedAheadBytes;
    render->Store = FBufferStore;
    render->Shown = std::move(Shown);
    render->Failed = std::move(Failed);
    FImageRender = render;
    // A closed pool (the program is ending) takes no render: none in flight.
    if (!RenderExecutor(FRenderExecutor).Execute([render] { RunImageRender(render); }, render->Cancel))
        FImageRender.reset();
}

void TIdrisiMapLayer::CancelImageRender()
{
    if (FImageRender) {
        FImageRender->MarkCancelled();
        FImageRender.reset();
    }
}

void TIdrisiMapLayer::FinishImageRender()
{
    if (!FImageRender)
        return;
    // The pool's run of it now installs nothing; this one is installed.
    const std::shared_ptr<TImageRender> render = std::move(FImageRender);
    render->MarkCancelled();
    std::unique_ptr<TRenderedImage> result = ProduceImage(*render);
    InstallRendered(*render, std::move(result));
}

std::unique_ptr<TIdrisiMapLayer::TRenderedImage> TIdrisiMapLayer::ProduceImage(const TImageRender& Render)
{
    auto result = std::make_unique<TRenderedImage>();
    result->Buffers = Render.Store->Take();
    TImageRenderStep step = irsMakeImage;
    // A month step keeps the image's size: a bitmap of the size shown, when
    // it is one of the large ones whose pages come fresh from the system, is
    // readied beside the image, so that the system fills them in while the
    // regrid runs rather than after it (trvMemoryPolicy.h). One of another
    // size is made again when the image is coloured.
    std::jthread bitmapReadied;
    const QSize shown = Render.ShownBitmapSize;
    if (!shown.isEmpty() && int64_t(shown.width()) * shown.height() * 4 >= Render.ReadiedAheadBytes) {
        try {
            bitmapReadied = std::jthread([&Bitmap = result->Buffers->Bitmap, size = Render.ShownBitmapSize] {
                try {
                    ReadyRasterBitmap(Bitmap, size);
                } catch (...) {
                    Bitmap = QImage();
                }
            });
        } catch (const std::system_error&) {
            // Readied when it is coloured.
        }
    }
    try {
        result->Image = Render.MakeImage(result->Buffers->Regrid);
        if (bitmapReadied.joinable())
            bitmapReadied.join();
        if (!result->Image)
            throw trv::EInvalidOperation(QStringLiteral("The image render made no image"));
        step = irsShowImage;
        result->Calc = Render.MakeCalc(*result->Image->Header());
        result->MapData = LayerMapData(result->Image.get());
        ColourRasterBitmap(result->MapData, result->MapData, float(Render.Opacity) / 255.0f, result->Calc,
                           result->Buffers->Bitmap);
    } catch (const std::exception& E) {
        result->Failed = true;
        result->FailedStep = step;
        result->Error = QString::fromUtf8(E.what());
    } catch (...) {
        result->Failed = true;
        result->FailedStep = step;
        result->Error = QStringLiteral("An unknown error was raised");
    }
    return result;
}

void TIdrisiMapLayer::RunImageRender(const std::shared_ptr<TImageRender>& Render)
{
    if (Render->Cancelled())
        return;
    std::shared_ptr<TRenderedImage> result = ProduceImage(*Render);
    if (Render->Cancelled()) {
        result->Recycle(*Render->Store);
        return;
    }
    // Queued: the worker never waits for the main thread. The cancel mark,
    // read there, says whether the layer is still there and still wants it.
    trv::QueueToMainThread([Render, result]() mutable {
        TIdrisiMapLayer* layer = Render->Layer;
        if (Render->Cancelled() || layer->FImageRender != Render) {
            result->Recycle(*Render->Store);
            return;
        }
        layer->FImageRender.reset();
        auto owned = std::make_unique<TRenderedImage>(std::move(*result));
        layer->InstallRendered(*Render, std::move(owned));
    });
}

void TIdrisiMapLayer::InstallRendered(const TImageRender& Render, std::unique_ptr<TRenderedImage> Result)
{
    // Copies: the callbacks may change or free the layer.
    const std::function<void()> shown = Render.Shown;
    const auto failed = Render.Failed;
    if (Result->Failed) {
        Result->Recycle(*FBufferStore);
        if (failed)
            failed(Result->FailedStep, Result->Error);
        return;
    }
    try {
        // The shown bitmap and image go back with the buffers (kept for a
        // later render only by a store that keeps sets), the image only when
        // nothing reads its cells any more.
        QImage oldBitmap = TakeBitmap();
        std::unique_ptr<idl::TAbstractImage> oldImage = std::move(FImage);
        const std::weak_ptr<const IMapData> oldData = FMapData;
        FImage = std::move(Result->Image);
        FMapData = Result->MapData;
        FCookieData = Result->MapData;
        Result->MapData.reset();
        SetLayerArea(TWorldMapArea(FImage->Header()));
        SetValueRangeDirect(trv::TValueRange::Create(FImage->Header()->MinValue, FImage->Header()->MaxValue));
        // With no bitmap the calculator renders nothing; the legend follows.
        if (Result->Calc != ColorCalc())
            SetColorCalc(Result->Calc);
        else
            CreateLegendComponent();
        SetBitmap(std::make_unique<QImage>(std::move(Result->Buffers->Bitmap)));
        Result->Buffers->Bitmap = std::move(oldBitmap);
        if (oldData.expired())
            KeepImageForRegrid(Result->Buffers->Regrid, std::move(oldImage));
        FBufferStore->Give(std::move(Result->Buffers));
        // The opacity changed while the render ran.
        if (Opacity() != Render.Opacity)
            Invalidate();
    } catch (const std::exception& E) {
        Result->Recycle(*FBufferStore);
        if (failed)
            failed(irsShowImage, QString::fromUtf8(E.what()));
        return;
    }
    DoNotifyInvalidated();
    if (shown)
        shown();
}

void TIdrisiMapLayer::SetImage(std::unique_ptr<idl::TAbstractImage> Image)
{
    // The newest image (or none) wins over one still being made.
    CancelImageRender();
    if (!Image && !FImage)
        return;
    // Read the new cells first: a failure leaves the layer as it was.
    std::shared_ptr<TIdrisiImageMapData> data;
    if (Image)
        data = LayerMapData(Image.get());
    const bool wasRendered = Bitmap() != nullptr;
    if (wasRendered) {
        DeleteBitmap();
        SetIsReadyToDraw(false);
    }
    FImage = std::move(Image);
    FMapData = data;
    FCookieData = data;
    if (idl::TAbstractImage* image = FImage.get()) {
        SetLayerArea(TWorldMapArea(image->Header()));
        SetValueRangeDirect(trv::TValueRange::Create(image->Header()->MinValue, image->Header()->MaxValue));
    } else {
        SetValueRangeDirect(trv::TValueRange::Empty());
    }
    CreateLegendComponent();
    if (wasRendered) {
        Render();
        DoNotifyInvalidated();
    }
}

void TIdrisiMapLayer::Render()
{
    if (!FRenderer || !FCookieData || !FMapData || !ColorCalc())
        return;
    SetBitmap(std::make_unique<QImage>(
        FRenderer->Render(FCookieData, FMapData, float(Opacity()) / 255.0f, ColorCalc())));
}

void TIdrisiMapLayer::CreateLegendComponent()
{
    const IBaseColorCalculatorPtr& calc = ColorCalc();
    if (!FImage || !calc) {
        SetLegendComponent(nullptr);
        return;
    }
    SetLegendComponent(
        VisitColorCalc(calc, trv::TOverloaded{
                                 [](const IBasicPaletteColorCalculatorPtr& C) -> TBaseLegendControl* {
                                     return TGeoPaneBasicPaletteLegendControl::CreateComp(nullptr, C);
                                 },
                                 [](const IColorClassCalculatorPtr& C) -> TBaseLegendControl* {
                                     return TGeoPaneClassPaletteLegendControl::CreateComp(nullptr, C);
                                 },
                                 [](const IGradientColorCalculatorPtr& C) -> TBaseLegendControl* {
                                     return TGeoPaneGradientLegendControl::CreateComp(nullptr, C);
                                 },
                                 [](const IMultipartGradientColorCalculatorPtr& C) -> TBaseLegendControl* {
                                     return TGeoPaneMultipartGradientLegendControl::CreateComp(nullptr, C);
                                 },
                                 [](TUnknownColorCalc) -> TBaseLegendControl* { return nullptr; },
                             }));
}

TLayerOptionFlags TIdrisiMapLayer::GetLayerOptionFlags() const
{
    TLayerOptionFlags flags = TBaseRasterMapLayer::GetLayerOptionFlags();
    flags.Include(lofDuplicate);
    return flags;
}

void TIdrisiMapLayer::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseRasterMapLayer::Paint(World, Viewport, Canvas);
    const auto* regridded = dynamic_cast<const TRegriddedImage*>(FImage.get());
    if (!regridded) {
        PaintBitmap(World, Viewport, Canvas);
        return;
    }
    PaintRegridded(*regridded, World, Viewport, Canvas);
}

void TIdrisiMapLayer::PaintRegridded(const TRegriddedImage& Image, const TWorld& World,
                                     const TWorldViewport& Viewport, QPainter& Canvas) const
{
    const QImage* bitmap = Bitmap();
    const idl::TImageHeader& h = *Image.Header();
    if (!bitmap || bitmap->isNull() || h.Width <= 0 || h.Height <= 0)
        return;
    // Each pixel of the view whose centre lies on the world is coloured
    // from the cell under its centre, found as ImageValueAt finds it (the
    // view is north up: a pixel's column fixes its longitude, its row its
    // latitude), so that the map is coloured exactly where a value is shown:
    // along the grid's outer edges, across the seam of longitudes that wrap,
    // and along every coast and hole inside it (a cell without a value is
    // transparent in the bitmap). A column over a copy of a world that wraps
    // shows the world's column a whole number of turns from it.
    const QSize view = Viewport.ViewSize();
    const IWorldSystem& system = *World.WorldSystem();
    const TMapArea world = system.Area();
    std::vector<int32_t> columns(size_t(std::max(view.width(), 0)), -1);
    std::vector<int32_t> rows(size_t(std::max(view.height(), 0)), -1);
    int32_t left = view.width(), right = -1, top = view.height(), bottom = -1;
    for (int32_t px = 0; px < view.width(); ++px) {
        const long double x = WrapOntoWorld(system, Viewport.PixelToMapPoint(QPoint(px, 0))).X;
        int32_t column = 0;
        if (x >= world.Left && x <= world.Right && Image.ColumnAt(double(x), column)) {
            columns[size_t(px)] = int32_t(int64_t(column) * bitmap->width() / h.Width);
            left = std::min(left, px);
            right = px;
        }
    }
    for (int32_t py = 0; py < view.height(); ++py) {
        const long double y = Viewport.PixelToMapPoint(QPoint(0, py)).Y;
        int32_t row = 0;
        if (y >= world.Bottom && y <= world.Top && Image.RowAt(double(y), row)) {
            rows[size_t(py)] = int32_t(int64_t(row) * bitmap->height() / h.Height);
            top = std::min(top, py);
            bottom = py;
        }
    }
    if (right < left || bottom < top)
        return;
    QImage pixels(right - left + 1, bottom - top + 1, QImage::Format_ARGB32_Premultiplied);
    for (int32_t py = top; py <= bottom; ++py) {
        auto* out = reinterpret_cast<QRgb*>(pixels.scanLine(py - top));
        const int32_t row = rows[size_t(py)];
        if (row < 0) {
            std::fill(out, out + pixels.width(), QRgb(0));
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(bitmap->constScanLine(row));
        for (int32_t px = left; px <= right; ++px) {
            const int32_t column = columns[size_t(px)];
            out[px - left] = column < 0 ? QRgb(0) : in[column];
        }
    }
    Canvas.drawImage(QPoint(left, top), pixels);
}

void TIdrisiMapLayer::GetContextMenuItems(TLayerMenuItems& ItemList)
{
    TBaseRasterMapLayer::GetContextMenuItems(ItemList);
    const QPointer<TIdrisiMapLayer> self(this);
    const bool hasImage = FImage != nullptr;
    auto item = [&](const char* Text, bool Enabled, std::function<void(TIdrisiMapLayer&)> Run) {
        ItemList.emplace_back(QString::fromLatin1(Text), Enabled, [self, Run](void*) {
            if (!self)
                return;
            // Exports and imports work on the image the layer is about to show
            // (whose shown callback may free the layer).
            self->FinishImageRender();
            if (self)
                Run(*self);
        });
    };
    auto exportItem = [&](const char* Text, bool Enabled, const char* Description, const char* Ext,
                          void (TIdrisiMapLayer::*Export)(const QString&) const) {
        item(Text, Enabled, [Description, Ext, Export](TIdrisiMapLayer& Layer) {
            QString fileName;
            if (ChooseSaveFile(QString::fromLatin1(Description), QString::fromLatin1(Ext), fileName))
                (Layer.*Export)(fileName);
        });
    };
    ItemList.emplace_back(QStringLiteral("-"), true, nullptr);
    exportItem("Export IdrisiImage...", hasImage, "Idrisi Image", "img", &TIdrisiMapLayer::ExportIdrisiImage);
    exportItem("Export ArcInfo Grid ASCII...", hasImage, "ArcInfo Grid Ascii", "asc",
               &TIdrisiMapLayer::ExportArcInfoGrid);
    exportItem("Export XYZ ASCII...", hasImage, "XYZ Ascii", "xyz", &TIdrisiMapLayer::ExportXyz);
    // Only a rendered layer has a bitmap to write.
    exportItem("Export PNG...", hasImage && Bitmap(), "PNG image", "png", &TIdrisiMapLayer::ExportPng);
    ItemList.emplace_back(QStringLiteral("-"), true, nullptr);
    item("Export Legend...", hasImage, [](TIdrisiMapLayer& L) {
        if (!TColorCalcPersistFactory::GetPersist(L.ColorCalc())) {
            trv::TMsgBox::Error(QStringLiteral("Unable to export legend"), QStringLiteral("Export"));
            return;
        }
        QString fileName;
        if (ChooseSaveFile(QStringLiteral("Legend XML"), QStringLiteral("xml"), fileName))
            L.ExportLegend(fileName);
    });
    item("Import Legend...", hasImage, [](TIdrisiMapLayer& L) {
        QString fileName;
        if (!trv::BrowseForFileOpen(QStringLiteral("Import"), fileName,
                                    Filter(QStringLiteral("Legend XML"), QStringLiteral("xml"))))
            return;
        if (!L.ImportLegend(fileName))
            trv::TMsgBox::Error(QStringLiteral("Unable to import legend"), QStringLiteral("Import"));
    });
}

idl::TAbstractImage* TIdrisiMapLayer::CheckedImage() const
{
    if (!FImage)
        throw trv::EInvalidOperation(QStringLiteral("The layer has no image to export"));
    return FImage.get();
}

void TIdrisiMapLayer::ExportIdrisiImage(const QString& FileName) const
{
    idl::TIdrisiImageSaveCopyExporter().ExportImage(CheckedImage(), FileName);
}

void TIdrisiMapLayer::ExportArcInfoGrid(const QString& FileName) const
{
    idl::TArcInfoGridASCIIExporter().ExportImage(CheckedImage(), FileName);
}

void TIdrisiMapLayer::ExportXyz(const QString& FileName) const
{
    idl::TXYZAsciiExporter().ExportImage(CheckedImage(), FileName);
}

void TIdrisiMapLayer::ExportPng(const QString& FileName) const
{
    if (!Bitmap())
        throw trv::EInvalidOperation(
            QStringLiteral("The layer has not been drawn yet, so there is no image to export as PNG"));
    trv::TFileReplacer file(FileName);
    if (!Bitmap()->save(&file.Device(), "PNG"))
        throw trv::EWriteError(QStringLiteral("Cannot write the PNG image \"%1\": %2")
                                   .arg(FileName, file.WriteFailure().isEmpty()
                                                      ? QStringLiteral("the image could not be encoded")
                                                      : file.WriteFailure()));
    file.Commit();
}

bool TIdrisiMapLayer::ExportLegend(const QString& FileName) const
{
    const IColorCalcPersistPtr persist = TColorCalcPersistFactory::GetPersist(ColorCalc());
    if (!persist)
        return false;
    const QByteArray text = ColorCalcPersistGetString(persist, ColorCalc()).toUtf8();
    trv::ReplaceFile(FileName, text);
    return true;
}

bool TIdrisiMapLayer::ImportLegend(const QString& FileName)
{
    const QDomDocument doc = trv::XmlLoadDocument(FileName);
    const QDomElement root = doc.documentElement();
    const IColorCalcPersistPtr persist = TColorCalcPersistFactory::GetPersist(root);
    if (!persist)
        return false;
    const IBaseColorCalculatorPtr calc = persist->CreateCalculator();
    persist->Read(calc, root);
    SetColorCalc(calc);
    return true;
}

void TIdrisiMapLayer::InitPropertiesDialog(TLayerPropertiesDialog& Dialog)
{
    Dialog.AddOptionFrame(std::make_unique<TLayerPropertiesBoundsOptionFrame>(*this));
    Dialog.AddOptionFrame(std::make_unique<TLayerPropertiesDisplayOptionFrame>(*this));
    if (FImage)
        Dialog.AddOptionFrame(std::make_unique<TLayerPropertiesImageHeaderOptionFrame>(*FImage->Header()));
    Dialog.AddOptionFrame(std::make_unique<TLayerPropertiesAttributesOptionFrame>(Attributes()));
}

std::unique_ptr<TBaseLayerManagerLayer> TIdrisiMapLayer::Duplicate(const ILayerManagerPtr& LayerManager) const
{
    auto copy = std::make_unique<TIdrisiMapLayer>(LayerManager);
    UpdateDuplicateIdrisiMapLayer(*copy);
    copy->Render();
    return copy;
}

void TIdrisiMapLayer::UpdateDuplicateIdrisiMapLayer(TIdrisiMapLayer& Target) const
{
    UpdateDuplicateRasterMapLayer(Target);
    if (FImage)
        Target.SetImage(idl::TImageFactory::Copy(*FImage));
}

} // namespace gpn
