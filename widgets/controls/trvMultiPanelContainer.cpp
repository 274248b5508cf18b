/*
 * Shows one of several panels at a time and switches between them by clicks on heading labels. A
 * click runs the item's Activate, which calls the container's SetActiveItem; that passes the
 * choice to the host, which swaps the visible panel, and to the heading, which recolours the
 * labels. The container's list decides which items belong to it. Items are children of the host
 * until ExtractItem hands them out.
 */
#include "trvMultiPanelContainer.h"

#include "trvAppExceptionHandler.h"
#include "trvColor.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace trw {

namespace {

const int HeadingHeight = 20;

// A heading label that activates its item when clicked.
class THeadingLabel : public QLabel
{
public:
    THeadingLabel(const QString& Text, QWidget* Parent, std::function<void()> OnClick)
        : QLabel(Text, Parent), FOnClick(std::move(OnClick))
    {}

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        // The release must fall inside the label, so dragging off it before letting go cancels the
        // click.
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
            trv::GuardHandler(this, [this] { FOnClick(); });
    }

private:
    std::function<void()> FOnClick;
};

void SetLabelColour(QLabel* Label, const QColor& Colour)
{
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, Colour);
    Label->setPalette(Palette);
}

} // namespace

// ---------------------------------------------------------------------------
// TMultiPanelItem

TMultiPanelItem::TMultiPanelItem(TMultiPanelContainer* Container, QWidget* Parent)
    : QWidget(Parent), FContainer(Container)
{
    setAutoFillBackground(true);
    // An explicit hide keeps the item from appearing along with its parent; the host shows it once
    // it becomes active.
    hide();
}

void TMultiPanelItem::SetHeading(const QString& Value)
{
    FHeading = Value;
}

void TMultiPanelItem::Activate()
{
    // The container's SetActiveItem passes a non-member on to the host, so membership is tested
    // here. Without the test an extracted item, having no parent, would open as a window of its
    // own.
    if (FContainer && FContainer->Contains(this))
        FContainer->SetActiveItem(this);
}

void TMultiPanelItem::SetControl(QWidget* Control)
{
    FControl = Control;
    if (Control) {
        // setParent hides a widget, which is why show has to follow.
        Control->setParent(this);
        Control->setGeometry(rect());
        Control->show();
    }
}

void TMultiPanelItem::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // FControl is a QPointer and turns null if the control is deleted elsewhere.
    if (FControl)
        FControl->setGeometry(rect());
}

// ---------------------------------------------------------------------------
// TMultiPanelHeading

TMultiPanelHeading::TMultiPanelHeading(TMultiPanelContainer* Container, QWidget* Parent)
    : QWidget(Parent), FContainer(Container)
{}

void TMultiPanelHeading::AddLabel(TMultiPanelItem* Item)
{
    auto* Label =
        new THeadingLabel(trv::UpperCase(Item->Heading()), this, [this, Item] { Item->Activate(); });
    QFont Bold = Label->font();
    Bold.setBold(true);
    Label->setFont(Bold);
    SetLabelColour(Label, VclToQColor(trv::clBtnShadow));
    Label->setCursor(Qt::PointingHandCursor);
    // Sized after the bold font is set, because LayoutLabels places the labels by their width and
    // height.
    Label->adjustSize();
    Label->show();
    FTabLabels.push_back(Label);
    FLabelIndex.insert(Item, Label);
    LayoutLabels();
}

void TMultiPanelHeading::RemoveLabel(const TMultiPanelItem* Item)
{
    // An item without a label yields nullptr, and the row stays untouched.
    QLabel* Label = FLabelIndex.take(Item);
    if (!Label)
        return;
    if (FCurrent == Item)
        FCurrent = nullptr;
    // The label object lives on until its deferred deletion, so it leaves the list now and
    // LayoutLabels can close the gap.
    FTabLabels.erase(std::remove(FTabLabels.begin(), FTabLabels.end(), Label), FTabLabels.end());
    // The label may be inside its own click handler.
    Label->hide();
    Label->deleteLater();
    LayoutLabels();
}

void TMultiPanelHeading::LayoutLabels()
{
    // Each label has the margin on both sides: with a margin of 5, a first label 40 wide sits at 5
    // and the next at 5 + 40 + 10 = 55.
    int X = FMargin;
    for (QLabel* Label : FTabLabels) {
        const int Top = static_cast<int>(std::nearbyint(height() / 2.0 - Label->height() / 2.0));
        Label->move(X, Top);
        X += Label->width() + 2 * FMargin;
    }
}

void TMultiPanelHeading::SetMargin(int Value)
{
    if (Value == FMargin)
        return;
    FMargin = Value;
    LayoutLabels();
    update();
}

void TMultiPanelHeading::SetCurrent(TMultiPanelItem* Item)
{
    // The old label is reset before the new one is coloured, so selecting the same item again
    // leaves it highlighted.
    if (QLabel* Previous = FLabelIndex.value(FCurrent))
        SetLabelColour(Previous, VclToQColor(trv::clBtnShadow));
    FCurrent = FLabelIndex.contains(Item) ? Item : nullptr;
    if (QLabel* Current = FLabelIndex.value(FCurrent))
        SetLabelColour(Current, QColor(0x00, 0x40, 0x80));
    LayoutLabels();
}

void TMultiPanelHeading::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutLabels();
}

// ---------------------------------------------------------------------------
// TMultiPanelPanelHost

TMultiPanelPanelHost::TMultiPanelPanelHost(TMultiPanelContainer* Container, QWidget* Parent)
    : QWidget(Parent), FContainer(Container)
{
    setAutoFillBackground(true);
}

void TMultiPanelPanelHost::SetActiveItem(TMultiPanelItem* Item)
{
    // Contains only compares addresses, so it can be asked about a pointer whose item may already
    // be gone.
    if (FActiveItem && FContainer->Contains(FActiveItem))
        FActiveItem->hide();
    FActiveItem = Item;
    if (Item) {
        // resizeEvent resizes only the active item, so one that was hidden may have an outdated
        // size and is fitted here.
        Item->setGeometry(rect());
        Item->show();
    }
}

void TMultiPanelPanelHost::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (FActiveItem && FContainer->Contains(FActiveItem))
        FActiveItem->setGeometry(rect());
}

// ---------------------------------------------------------------------------
// TMultiPanelContainer

TMultiPanelContainer::TMultiPanelContainer(QWidget* Parent) : QWidget(Parent)
{
    FHeading = new TMultiPanelHeading(this, this);
    FHost = new TMultiPanelPanelHost(this, this);
    FHeading->setGeometry(0, 0, width(), HeadingHeight);
    // The lower bound matters when the container is shorter than the heading row: a height of 12
    // gives the host 0 rather than -8.
    FHost->setGeometry(0, HeadingHeight, width(), std::max(height() - HeadingHeight, 0));
}

TMultiPanelContainer::~TMultiPanelContainer() = default;

void TMultiPanelContainer::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    FHeading->setGeometry(0, 0, width(), HeadingHeight);
    FHost->setGeometry(0, HeadingHeight, width(), std::max(height() - HeadingHeight, 0));
}

TMultiPanelItem* TMultiPanelContainer::AddItem(const QString& Heading)
{
    auto* Item = new TMultiPanelItem(this, FHost);
    // The heading has to be set before AddLabel, which copies the text into the label once.
    Item->SetHeading(Heading);
    FItems.push_back(Item);
    FHeading->AddLabel(Item);
    return Item;
}

bool TMultiPanelContainer::Contains(const TMultiPanelItem* Item) const
{
    return Item && std::find(FItems.begin(), FItems.end(), Item) != FItems.end();
}

std::unique_ptr<TMultiPanelItem> TMultiPanelContainer::ExtractItem(TMultiPanelItem* Item)
{
    // A null or foreign item gives an empty pointer, which also makes RemoveItem do nothing for
    // it.
    if (!Contains(Item))
        return nullptr;
    // Done while the item is still in FItems, because the host hides its previous item only if
    // Contains finds it.
    if (FActiveItem == Item)
        SetActiveItem(nullptr);
    FItems.erase(std::find(FItems.begin(), FItems.end(), Item));
    // Its label goes with it: a click on it must never reach an item that
    // has left (or been freed).
    FHeading->RemoveLabel(Item);
    Item->hide();
    // Ends the host's ownership. Otherwise both the host and the returned unique_ptr would delete
    // the item.
    Item->setParent(nullptr);
    return std::unique_ptr<TMultiPanelItem>(Item);
}

void TMultiPanelContainer::RemoveItem(TMultiPanelItem* Item)
{
    // Freed later: the call may come from inside the item's own handlers.
    if (auto Removed = ExtractItem(Item))
        Removed.release()->deleteLater();
}

void TMultiPanelContainer::SetActiveItem(TMultiPanelItem* Value)
{
    if (Value == FActiveItem)
        return;
    FActiveItem = Value;
    FHost->SetActiveItem(Value);
    FHeading->SetCurrent(Contains(Value) ? Value : nullptr);
}

} // namespace trw
