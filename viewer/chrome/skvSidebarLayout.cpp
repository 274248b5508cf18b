/*
 * Arranges two stacked panels in a fixed-width column at the side of the window, and offers
 * helpers for building such panels. The column splits its height between the two whenever it is
 * laid out. A panel in turn can make its heading and button bar with the two Create functions and
 * pass them to LayoutSidebarParts, which gives the list between them the remaining height.
 */
#include "skvSidebarLayout.h"

#include "skvLayersSidebarLayout.h"
#include "skvPlacesSidebarLayout.h"
#include "skvTheme.h"
#include "trvBaseToggleButton.h"

#include <QLabel>

namespace skv {

namespace {

constexpr int SidebarButtonBarHeight = 20;
constexpr int SidebarButtonSpacing = 5;
// Between the heading and the list, and between the list and the button bar.
constexpr int SidebarHeadingGap = 10;
constexpr int SidebarButtonBarGap = 5;
constexpr int SidebarWidth = 220;
// The PLACES and LAYERS parts inside the sidebar: PLACES takes two thirds of
// its height, LAYERS the rest, SidebarPartsGap apart.
constexpr int SidebarMargin = 15;
constexpr int SidebarRightMargin = 13;
constexpr int SidebarPartsGap = 10;

} // namespace

QLabel* CreateSidebarHeading(QWidget* Parent, const TTheme& Theme, const QString& Text)
{
    QLabel* heading = CreateTitleLabel(Parent, Text, Theme.BlueText);
    QFont f = Theme.SizedFont(heading->font(), 8);
    f.setBold(true);
    heading->setFont(f);
    // Measured after the font change, because LayoutSidebarParts starts the list from the
    // heading's actual height.
    heading->adjustSize();
    return heading;
}

trw::TToggleButtonBar* CreateSidebarButtonBar(QWidget* Parent, const TTheme& Theme)
{
    auto* bar = new trw::TToggleButtonBar(Parent);
    bar->SetColor(Theme.PanelBackground);
    bar->SetButtonPadding(0);
    bar->SetButtonSpacing(SidebarButtonSpacing);
    bar->resize(bar->width(), SidebarButtonBarHeight);
    return bar;
}

void LayoutSidebarParts(QWidget* Heading, QWidget* List, QWidget* ButtonBar, const QSize& Size)
{
    Heading->move(0, 0);
    ButtonBar->setGeometry(0, Size.height() - SidebarButtonBarHeight, Size.width(), SidebarButtonBarHeight);
    const int top = Heading->geometry().bottom() + 1 + SidebarHeadingGap;
    // With a height of 300 and a heading 14 high, the bar starts at y 280 and the list runs from y
    // 24 for 251 pixels. In too little space the list shrinks to 0 and does not go negative.
    List->setGeometry(0, top, Size.width(), std::max(0, ButtonBar->y() - SidebarButtonBarGap - top));
}

TSidebarLayout::TSidebarLayout(QWidget* Owner, TAppController* Controller) : TAppComponent(Owner, Controller)
{
    SetColor(Theme().PanelBackground);
    SetBorders({acRight});
    resize(SidebarWidth, height());
    FPlacesLayout = new TPlacesSidebarLayout(this, Controller);
    FPlacesLayout->SetColor(Theme().PanelBackground);
    FLayersLayout = new TLayersSidebarLayout(this, Controller);
    FLayersLayout->SetColor(Theme().PanelBackground);
    // An explicit hide keeps the sidebar hidden when its parent is shown, until something shows
    // it.
    hide();
}

QRect TSidebarLayout::PlacesRect() const
{
    // A sidebar of 220 by 600 gives PLACES 192 by 375. The height can be negative in a very low
    // sidebar, so DoLayout limits it before use.
    return QRect(SidebarMargin, SidebarMargin, width() - SidebarRightMargin - SidebarMargin,
                 height() * 2 / 3 - SidebarPartsGap - SidebarMargin);
}

void TSidebarLayout::DoLayout()
{
    const QRect places = PlacesRect();
    FPlacesLayout->setGeometry(places.left(), places.top(), std::max(0, places.width()),
                               std::max(0, places.height()));
    // The unlimited rectangle is used on purpose of position: LAYERS starts at two thirds of the
    // height, 400 of 600, and is 185 high above the lower margin.
    const int top = places.y() + places.height() + SidebarPartsGap;
    FLayersLayout->setGeometry(places.left(), top, places.width(),
                               std::max(0, height() - SidebarMargin - top));
}

} // namespace skv
