/*
 * Adds a button beside the colour swatch and turns its click into an event carrying the path of
 * the attribute table. The path is worked out afresh at each click from the borrowed shapefile, so
 * a new shapefile needs nothing more than its pointer stored. The button's place follows the
 * swatch rectangle that the base class computes.
 */
#include "gpnShapeFileLayerLegendControl.h"

#include "idHeaderUtils.h"
#include "trvAppExceptionHandler.h"
#include "trvBaseToggleButton.h"
#include "trvExternalResources.h"
#include "trvFileIO.h"
#include "trvMessageBox.h"
#include "trvShapeFile.h"

#include <QFileInfo>

namespace gpn {

TShapeFileLayerLegendControl::TShapeFileLayerLegendControl(QWidget* Parent)
    : TVectorFileLayerLegendControl(Parent)
{
    SetInstanceName("TShapeFileLayerLegendControl");
    const QImage* image =
        trv::TExternalResources::Instance().GetObject(QStringLiteral("MapWindowFactory.ExploreShape"));
    FExploreButton = new trw::TPngButton(this);
    FExploreButton->SetImage(image);
    FExploreButton->SetAutoToggle(false);
    FExploreButton->setToolTip(QStringLiteral("Explore shape file"));
    FExploreButton->resize(image->size());
    // An exception from a subscriber passes through ExploreButtonClick and ends at this guard.
    FExploreButton->OnClick = [this](void*) { trv::GuardHandler(this, [this] { ExploreButtonClick(); }); };
    // The base constructor's LayoutControls call cannot reach this class's override, so the button
    // needs this one.
    LayoutControls();
}

TShapeFileLayerLegendControl*
TShapeFileLayerLegendControl::CreateComp(QWidget* AOwner, const trv::TShpFile* ShpFile, trv::TColor Color)
{
    auto* comp = new TShapeFileLayerLegendControl(AOwner);
    comp->SetShapeColor(Color);
    comp->SetShpFile(ShpFile);
    return comp;
}

void TShapeFileLayerLegendControl::SetShpFile(const trv::TShpFile* Value)
{
    if (Value == FShpFile)
        return;
    FShpFile = Value;
    update();
}

void TShapeFileLayerLegendControl::LayoutControls()
{
    TVectorFileLayerLegendControl::LayoutControls();
    if (!FExploreButton)
        return;
    // Read only after the base layout has set it. A swatch at y 4, 20 high, puts a 12 high button
    // at 4 + 10 - 6 = 8.
    const QRect c = ColorRect();
    FExploreButton->move(c.x() + c.width() + 4, c.y() + c.height() / 2 - FExploreButton->height() / 2);
}

void TShapeFileLayerLegendControl::ExploreButtonClick()
{
    const QString shp = FShpFile ? FShpFile->FileName() : QString();
    const QString dbf = shp.isEmpty() ? QString() : trv::FindCompanionFile(shp, QStringLiteral(".dbf"));
    // Without a shapefile the path stays empty and the click ends in the error box.
    if (!dbf.isEmpty() && QFileInfo(dbf).isFile())
        FOnExploreShapeFile.Send(this, dbf);
    else
        trv::TMsgBox::Error(QStringLiteral("Unable to find file: ") + dbf, QStringLiteral("File not found"));
}

} // namespace gpn
