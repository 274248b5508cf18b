#include "gpnIdrisiMapLayer.h"

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnBitmap32RasterRenderer.h"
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
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QPointer>
#include <QSaveFile>
#include <functional>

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

} // namespace

TIdrisiMapLayer::TIdrisiMapLayer(const ILayerManagerPtr& LayerManager)
    : TBaseRasterMapLayer(LayerManager), FRenderer(std::make_shared<TBitmap32RasterRenderer>())
{}

void TIdrisiMapLayer::SetImage(std::shared_ptr<idl::TAbstractImage> Image)
{
    if (Image == FImage)
        return;
    // Read the new cells first: a failure leaves the layer as it was.
    std::shared_ptr<TIdrisiImageMapData> data;
    if (Image)
        data = std::make_shared<TIdrisiImageMapData>(Image.get(), true);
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
    if (auto gradient = std::dynamic_pointer_cast<IGradientColorCalculator>(calc))
        SetLegendComponent(TGeoPaneGradientLegendControl::CreateComp(nullptr, gradient));
    else if (auto palette = std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(calc))
        SetLegendComponent(TGeoPaneBasicPaletteLegendControl::CreateComp(nullptr, palette));
    else if (auto classes = std::dynamic_pointer_cast<IColorClassCalculator>(calc))
        SetLegendComponent(TGeoPaneClassPaletteLegendControl::CreateComp(nullptr, classes));
    else if (auto multipart = std::dynamic_pointer_cast<IMultipartGradientColorCalculator>(calc))
        SetLegendComponent(TGeoPaneMultipartGradientLegendControl::CreateComp(nullptr, multipart));
    else
        SetLegendComponent(nullptr);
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
    PaintBitmap(World, Viewport, Canvas);
}

void TIdrisiMapLayer::GetContextMenuItems(TLayerMenuItems& ItemList)
{
    TBaseRasterMapLayer::GetContextMenuItems(ItemList);
    const QPointer<TIdrisiMapLayer> self(this);
    const bool hasImage = FImage != nullptr;
    auto item = [&](const char* Text, bool Enabled, std::function<void(TIdrisiMapLayer&)> Run) {
        ItemList.emplace_back(QString::fromLatin1(Text), Enabled, [self, Run](void*) {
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
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || !Bitmap()->save(&file, "PNG") || !file.commit())
        throw trv::EFCreateError(
            QStringLiteral("Cannot write the PNG image \"%1\": %2").arg(FileName, file.errorString()));
}

bool TIdrisiMapLayer::ExportLegend(const QString& FileName) const
{
    const IColorCalcPersistPtr persist = TColorCalcPersistFactory::GetPersist(ColorCalc());
    if (!persist)
        return false;
    const QByteArray text = ColorCalcPersistGetString(persist, ColorCalc()).toUtf8();
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw trv::EFCreateError(
            QStringLiteral("Cannot write the legend file \"%1\": %2").arg(FileName, file.errorString()));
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
