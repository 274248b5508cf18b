/*
 * Builds the main window's title bar and keeps its buttons in step with the controller and the
 * view model. Clicks go to the controller, except that the place names button changes the model
 * directly. Changes of map tool, place names or package source come back as model events to
 * SyncWithController, which reads the current state anew rather than trusting the click.
 * UpdateTitles fills the forecast labels, then syncs and lays out again, since the labels are
 * placed by their right edges.
 */
#include "skvMainTitlebarLayout.h"

#include "skvAppController.h"
#include "skvSkyrandelPackage.h"
#include "skvToolbarLayout.h"
#include "trvDateTime.h"
#include "trvExternalResources.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>

namespace skv {

TMainTitlebarLayout::TMainTitlebarLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    SetColor(Theme().PanelBackground);
    SetBorders({acBottom});
    FLogo = new QLabel(this);
    auto& res = trv::TExternalResources::Instance();
    if (res.HasResource("Logo"))
        FLogo->setPixmap(QPixmap::fromImage(*res.GetObject("Logo")));
    // The label takes the picture's size here, because the bar's height below and DoLayout both
    // read it.
    FLogo->adjustSize();

    FToolbar = new TToolbarLayout(this, Controller);
    FToolbar->SetColor(Theme().PanelBackground);
    TAppController* c = Controller;
    TButtonGroup* file = FToolbar->AddGroup("Forecast");
    file->AddButton("Open forecast", "open", [c](void*) { c->OpenForecast(); });
    TButtonGroup* image = FToolbar->AddGroup("Image");
    image->AddButton("Copy map image", "copy", [c](void*) { c->CopyImage(); });
    image->AddButton("Export map image", "export", [c](void*) { c->ExportImage(); });

    TButtonGroup* tools = FToolbar->AddGroup("Tools");
    // One vector is shared by the four tool buttons, so a button pushed later also shows up in the
    // set that the earlier ones hold.
    auto toolSet = std::make_shared<std::vector<TIconButtonGroupItem*>>();
    // Indexed by the tool's enum value, not by button order. Tools without a button keep a null
    // slot, which SyncWithController tests for.
    FToolButtons.resize(size_t(mptZoom) + 1, nullptr);
    const struct
    {
        const char* Hint;
        const char* Name;
        TMapTool Tool;
    } toolItems[] = {{"Select", "select", mptSelect},
                     {"Pan", "pan", mptPan},
                     {"Zoom", "zoom", mptZoom},
                     {"Selection", "selection", mptSelection}};
    for (const auto& t : toolItems) {
        const QString name = QString::fromLatin1(t.Name);
        // Copied so that the handler captures a value: it runs long after toolItems has gone out
        // of scope.
        const TMapTool tool = t.Tool;
        TIconButtonGroupItem* b =
            tools->AddButton(t.Hint, name + "_off", name + "_on", [c, tool](void*) { c->SetMapTool(tool); });
        b->ButtonSet = toolSet;
        toolSet->push_back(b);
        FToolButtons[size_t(tool)] = b;
    }

    TButtonGroup* panels = FToolbar->AddGroup("Panels");
    auto panelSet = std::make_shared<std::vector<TIconButtonGroupItem*>>();
    for (int n = 1; n <= 4; ++n) {
        // For n = 1 the hint is "1 panel" and the icon "panel1"; for n = 3 they are "3 panels" and
        // "panel3".
        TIconButtonGroupItem* b =
            panels->AddButton(QStringLiteral("%1 panel%2").arg(n).arg(n > 1 ? "s" : ""),
                              QStringLiteral("panel%1").arg(n), [c, n](void*) { c->SetNumPanels(n); });
        b->ButtonSet = panelSet;
        panelSet->push_back(b);
        FPanelButtons.push_back(b);
    }
    TButtonGroup* sync = FToolbar->AddGroup("Sync");
    FNavSyncButton = sync->AddButton("Step the months of all panels together", "navsync_off", "navsync_on",
                                     [c](void*) { c->SetNavSync(!c->NavSync()); });
    TButtonGroup* show = FToolbar->AddGroup("Show");
    TAppModel* model = &Controller->ViewModel();
    FPlaceNamesButton = show->AddButton("Place names", "placenames_off", "placenames_on", [model](void*) {
        model->SetShowPlaceNames(!model->ShowPlaceNames());
    });
    FToolbar->UpdateSize();

    FForecastLabel = new QLabel(this);
    FPublishedLabel = new QLabel(this);
    for (QLabel* l : {FForecastLabel, FPublishedLabel}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, trw::VclToQColor(Theme().BlueText));
        l->setPalette(pal);
    }
    QFont big = FForecastLabel->font();
    big.setPixelSize(20);
    big.setBold(true);
    FForecastLabel->setFont(big);

    // The handlers capture this, so each token is kept for the destructor to remove.
    FToolToken = Controller->ViewModel().OnMapToolChanged().Add([this](TAppModel*) { SyncWithController(); });
    FPlaceNamesToken =
        Controller->ViewModel().OnShowPlaceNamesChanged().Add([this](TAppModel*) { SyncWithController(); });
    FSourceToken =
        Controller->ViewModel().OnPackageSourceChanged().Add([this](TAppModel*) { SyncWithController(); });
    // Has to follow the creation of the buttons, which it dereferences without a null check, apart
    // from the tool slots.
    SyncWithController();
    // The taller of logo and toolbar sets the height: with 40 and 60 the bar is 76 high, which
    // leaves the toolbar 8 pixels above and 8 below.
    resize(width(), std::max(FLogo->height(), FToolbar->height()) + 16);
}

TMainTitlebarLayout::~TMainTitlebarLayout()
{
    // The model must not call back into a destroyed bar, so the controller and its model have to
    // be alive still at this point.
    Controller()->ViewModel().OnMapToolChanged().Remove(FToolToken);
    Controller()->ViewModel().OnPackageSourceChanged().Remove(FSourceToken);
    Controller()->ViewModel().OnShowPlaceNamesChanged().Remove(FPlaceNamesToken);
}

// Selects the buttons for the current tool and panel count but deselects no others itself; those
// belong to the same ButtonSet. A panel count outside 1 to 4 leaves the panel buttons as they are.
void TMainTitlebarLayout::SyncWithController()
{
    TAppController* c = Controller();
    FNavSyncButton->SetSelected(c->NavSync());
    FPlaceNamesButton->SetSelected(c->ViewModel().ShowPlaceNames());
    // Add-place and info have no buttons here yet.
    if (TIconButtonGroupItem* tool = FToolButtons[size_t(c->MapTool())])
        tool->SetSelected(true);
    const int n = c->NumPanels();
    if (n >= 1 && n <= 4)
        FPanelButtons[size_t(n - 1)]->SetSelected(true);
}

void TMainTitlebarLayout::UpdateTitles(const sk::TSkyrandelPackageInfo* Info)
{
    FForecastLabel->setText(Info ? Info->ForecastID.ToString(sk::fsID) + " - " + Info->CountryName
                                 : QString());
    FPublishedLabel->setText(
        Info ? "Published: " +
                   QLocale().toString(trv::DateTimeToQDateTime(Info->PubDate).date(), QLocale::ShortFormat)
             : QString());
    SyncWithController();
    // Last, because new texts change the label widths from which their positions are worked out.
    DoLayout();
}

void TMainTitlebarLayout::DoLayout()
{
    FLogo->move(8, (height() - FLogo->height()) / 2);
    // QRect's right() is the last pixel inside, hence the + 1: a logo 100 wide at x = 8 has
    // right() 107, and the toolbar starts at 132, 24 pixels past the logo's edge.
    FToolbar->move(FLogo->geometry().right() + 1 + 24, 8);
    FForecastLabel->adjustSize();
    FPublishedLabel->adjustSize();
    const int right = width() - 16;
    FForecastLabel->move(right - FForecastLabel->width(), 8);
    FPublishedLabel->move(right - FPublishedLabel->width(), FForecastLabel->geometry().bottom() + 3);
}

} // namespace skv
