#include "skvSidebarLayout.h"

#include "skvLayersSidebarLayout.h"
#include "skvPlacesSidebarLayout.h"
#include "skvTheme.h"
#include "trvBaseToggleButton.h"

#include <QLabel>

namespace skv {

QLabel* CreateSidebarHeading(QWidget* Parent, const TTheme& Theme, const QString& Text)
{
    QLabel* heading = CreateTitleLabel(Parent, Text, Theme.BlueText);
    QFont f = Theme.SizedFont(heading->font(), 8);
    f.setBold(true);
    heading->setFont(f);
    heading->adjustSize();
    return heading;
}

trw::TToggleButtonBar* CreateSidebarButtonBar(QWidget* Parent, const TTheme& Theme)
{
    auto* bar = new trw::TToggleButtonBar(Parent);
    bar->SetColor(Theme.PanelBackground);
    bar->SetButtonPadding(0);
    bar->SetButtonSpacing(5);
    bar->resize(bar->width(), 20);
    return bar;
}

void LayoutSidebarParts(QWidget* Heading, QWidget* List, QWidget* ButtonBar, const QSize& Size)
{
    Heading->move(0, 0);
    ButtonBar->setGeometry(0, Size.height() - 20, Size.width(), 20);
    const int top = Heading->geometry().bottom() + 1 + 10;
    List->setGeometry(0, top, Size.width(), std::max(0, ButtonBar->y() - 5 - top));
}

TSidebarLayout::TSidebarLayout(QWidget* Owner, TAppController* Controller) : TAppComponent(Owner, Controller)
{
    SetColor(Theme().PanelBackground);
    SetBorders({acRight});
    resize(220, height());
    FPlacesLayout = new TPlacesSidebarLayout(this, Controller);
    FPlacesLayout->SetColor(Theme().PanelBackground);
    FLayersLayout = new TLayersSidebarLayout(this, Controller);
    FLayersLayout->SetColor(Theme().PanelBackground);
    hide();
}

QRect TSidebarLayout::PlacesRect() const
{
    return QRect(15, 15, width() - 13 - 15, height() * 2 / 3 - 10 - 15);
}

void TSidebarLayout::DoLayout()
{
    const QRect places = PlacesRect();
    FPlacesLayout->setGeometry(places.left(), places.top(), std::max(0, places.width()),
                               std::max(0, places.height()));
    const int top = places.y() + places.height() + 10;
    FLayersLayout->setGeometry(places.left(), top, places.width(), std::max(0, height() - 15 - top));
}

} // namespace skv
