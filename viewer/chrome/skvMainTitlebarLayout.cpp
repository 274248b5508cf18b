/*
 * Lays out the main window's top bar by hand and keeps its texts up to date. Three things change
 * what it shows: UpdateTitles fills or clears the forecast labels, a model event rewrites the
 * cursor position, and another model event shows or hides the update button. The first two change
 * label widths and therefore end in DoLayout, which places items from left to right, each measured
 * from its neighbour's edge. The menu is built once, without a parent, and lent to the drop-down
 * each time it is shown.
 */
#include "skvMainTitlebarLayout.h"

#include "skvAppButton.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvDropDown.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvSkyrandelPackage.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvDateTime.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>

namespace skv {

namespace {

constexpr int TitlebarHeight = 80;
constexpr int TitlePixelSize = 14;
constexpr int OpenLinkPixelSize = 12;
// The logo at the left edge, then the titles and the toolbar, each
// TitlebarGap after the one before.
constexpr int LogoLeft = 10;
constexpr int TitlebarGap = 20;
constexpr int TitlesTop = 10;
constexpr int MainToolbarTop = 32;
// Menu at the right edge, Get Update just left of it.
constexpr int TitlebarButtonTop = 20;
constexpr int TitlebarButtonHeight = 23;
constexpr int MenuButtonWidthInBar = 70;
constexpr int UpdateButtonWidth = 80;
constexpr int TitlebarRightMargin = 20;
constexpr int UpdateButtonGap = 5;

// Makes a label in the theme's blue that starts from the parent's font. A PixelSize of 0 keeps the
// parent's size, for a caller that sets its own afterwards. The object is a TClickLabel although
// the return type is QLabel.
QLabel* NewLabel(QWidget* Parent, const TTheme& Theme, int PixelSize, bool Bold,
                 const QString& Text = QString())
{
    auto* l = new TClickLabel(Text, Parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(Theme.BlueText));
    l->setPalette(pal);
    QFont f = Parent->font();
    Theme.ApplyFontName(f);
    if (PixelSize > 0)
        f.setPixelSize(PixelSize);
    f.setBold(Bold);
    l->setFont(f);
    l->adjustSize();
    return l;
}

} // namespace

TMainTitlebarLayout::TMainTitlebarLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    const TTheme& theme = Theme();
    SetColor(theme.PanelBackground);
    SetBorders({acTop, acBottom});
    // The bar's own font has to be set before the labels are made, since NewLabel copies it from
    // the parent.
    QFont own = font();
    theme.ApplyFontName(own);
    setFont(own);

    FLogoImage = new QLabel(this);
    if (const QImage* logo = RegisteredImage("SunLogo"))
        FLogoImage->setPixmap(QPixmap::fromImage(*logo));
    FLogoImage->adjustSize();
    FCountryTitleLabel = NewLabel(this, theme, TitlePixelSize, true);
    FForecastIDLabel = NewLabel(this, theme, TitlePixelSize, false);
    FPubDateLabel = NewLabel(this, theme, TitlePixelSize, false);
    FOpenLinkLabel =
        NewLabel(this, theme, OpenLinkPixelSize, false, "No forecast is open, click here to get started");
    QFont link = FOpenLinkLabel->font();
    link.setUnderline(true);
    FOpenLinkLabel->setFont(link);
    // The underline was added after NewLabel had measured the text, so the label is measured
    // again.
    FOpenLinkLabel->adjustSize();
    FOpenLinkLabel->setCursor(Qt::PointingHandCursor);
    // The cast is valid because NewLabel creates a TClickLabel for every label.
    static_cast<TClickLabel*>(FOpenLinkLabel)->OnClick = [Controller] { Controller->OpenForecast(); };

    FMenuButton = CreateAppButton(this, theme, "Menu", MenuButtonWidthInBar, TitlebarButtonHeight,
                                  [this](void*) { ShowMenu(); });
    FUpdateButton = CreateAppButton(this, theme, "Get Update", UpdateButtonWidth, TitlebarButtonHeight,
                                    [this](void*) { OpenWebLink("Download", UrlOpener); });
    FUpdateButton->hide();
    FMainToolbar = new TMainToolbarLayout(this, Controller);
    FMainToolbar->SetColor(theme.PanelBackground);
    FMenuDropDown = std::make_unique<TDropDown>(Owner);
    // Having no parent, this menu is not deleted by Qt along with the bar; the destructor does it.
    FMainMenuDropDownLayout = new TMainMenuDropDownLayout(nullptr, Controller);
    FMainMenuDropDownLayout->OnCommand = [this](void*) { FMenuDropDown->Hide(); };
    FCursorInfoLabel = NewLabel(this, theme, 0, false, "Latitude: (none)  Longitude: (none)");
    QFont info = FCursorInfoLabel->font();
    info.setPointSize(10);
    FCursorInfoLabel->setFont(info);
    FCursorInfoLabel->adjustSize();

    TAppModel& model = Controller->ViewModel();
    // Both callbacks use this object, so their subscriptions are kept as members. The update
    // button starts hidden and changes when the model reports it.
    FMapPtToken = model.OnMapPtChanged().Add([this](TAppModel*) { MapPtChanged(); });
    FUpdateToken = model.OnIsUpdateAvailableChanged().Add(
        [this](TAppModel* M) { FUpdateButton->setVisible(M->IsUpdateAvailable()); });
    resize(width(), TitlebarHeight);
}

TMainTitlebarLayout::~TMainTitlebarLayout()
{
    // The drop-down is hidden first, so that it is not still showing the menu when the menu is
    // deleted.
    FMenuDropDown->Hide();
    // The menu is shown in the drop-down's window, never parented here.
    delete FMainMenuDropDownLayout;
}

TIconButtonGroupItem* TMainTitlebarLayout::NavSyncButton() const
{
    // Found by its hint text, which must match the one given in the toolbar's constructor exactly;
    // otherwise the result is null.
    return FMainToolbar->Button("Navigation Sync");
}

TIconButtonGroupItem* TMainTitlebarLayout::PlaceNamesButton() const
{
    return FMainToolbar->Button("Show/hide Place Names");
}

void TMainTitlebarLayout::ShowMenu()
{
    // The menu gets its final size before the drop-down is asked to show it.
    FMainMenuDropDownLayout->UpdateSize();
    FMenuDropDown->Show(FMainMenuDropDownLayout, FMenuButton);
}

void TMainTitlebarLayout::MapPtChanged()
{
    // Y is the latitude and X the longitude. Two decimals are shown, so 12.3456 appears as 12.35,
    // with a point as the decimal sign in any locale.
    const gpn::TMapPoint& pt = Controller()->ViewModel().MapPt();
    FCursorInfoLabel->setText(
        QString::asprintf("Latitude: %.2f  Longitude: %.2f", double(pt.Y), double(pt.X)));
    FCursorInfoLabel->adjustSize();
    DoLayout();
}

void TMainTitlebarLayout::UpdateTitles(const sk::TSkyrandelPackageInfo* Info)
{
    // The flag is set here and never reset: a later call with null empties the three titles but
    // does not bring the link back.
    if (Info)
        FOpenedForecast = true;
    FOpenLinkLabel->setVisible(!FOpenedForecast);
    FCountryTitleLabel->setText(Info ? Info->CountryName : QString());
    FForecastIDLabel->setText(Info ? Info->ForecastID.ToString(sk::fsID) : QString());
    FPubDateLabel->setText(
        Info ? QLocale().toString(trv::DateTimeToQDateTime(Info->PubDate).date(), QLocale::ShortFormat)
             : QString());
    DoLayout();
}

void TMainTitlebarLayout::DoLayout()
{
    FLogoImage->move(LogoLeft, (height() - FLogoImage->height()) / 2);
    // QRect::right() is the last pixel inside, hence the + 1. A logo 50 wide ends at pixel 59, so
    // the titles start at x 80.
    const int left = FLogoImage->geometry().right() + 1 + TitlebarGap;
    // All three widths must be current before the moves below, because each label starts where the
    // one before it ends.
    for (QLabel* l : {FCountryTitleLabel, FForecastIDLabel, FPubDateLabel})
        l->adjustSize();
    FCountryTitleLabel->move(left, TitlesTop);
    FForecastIDLabel->move(FCountryTitleLabel->geometry().right() + 1 + TitlebarGap, TitlesTop);
    FPubDateLabel->move(FForecastIDLabel->geometry().right() + 1 + TitlebarGap, TitlesTop);
    // These two are placed from the right edge: in a bar 1000 wide, Menu starts at x 910 and Get
    // Update at x 825.
    FMenuButton->setGeometry(width() - TitlebarRightMargin - MenuButtonWidthInBar, TitlebarButtonTop,
                             MenuButtonWidthInBar, TitlebarButtonHeight);
    FUpdateButton->setGeometry(FMenuButton->x() - UpdateButtonGap - UpdateButtonWidth, TitlebarButtonTop,
                               UpdateButtonWidth, TitlebarButtonHeight);
    // The link takes the place of the titles, which are empty as long as it is shown.
    FOpenLinkLabel->move(left, FPubDateLabel->y());
    FMainToolbar->UpdateSize();
    FMainToolbar->move(left, MainToolbarTop);
    // Read after UpdateSize and move, since the cursor text stands to the right of the toolbar
    // with its lower edge level with the toolbar's.
    const QRect bar = FMainToolbar->geometry();
    FCursorInfoLabel->move(bar.right() + 1 + TitlebarGap, bar.bottom() + 1 - FCursorInfoLabel->height());
}

} // namespace skv
