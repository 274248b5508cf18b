/*
 * Shows the opened shapefiles as painted rows, pairing row numbers with indexes in the model's
 * list. A small child widget passes its paints and presses to the sidebar, which works out the row
 * and the part of it that was hit. Changes to an entry, and its deletion, go to the model; the
 * list's events then come back to update the row vector, the selection and the painting.
 */
#include "skvLayersSidebarLayout.h"

#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvOpenedShapeFile.h"
#include "skvSidebarLayout.h"
#include "skvTheme.h"
#include "skvToolbarLayout.h"
#include "trvAppExceptionHandler.h"
#include "trvBaseToggleButton.h"
#include "trvGraphics.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace skv {

namespace {

// The rows, painted and pressed through the sidebar. A wheel turned over
// them is left to the scroll area around them.
class TLayerRows : public QWidget
{
public:
    // Click focus lets a press give the rows the keyboard focus, which PaintList needs before it
    // draws the dotted frame.
    TLayerRows(TLayersSidebarLayout* Owner) : QWidget(), FOwner(Owner) { setFocusPolicy(Qt::ClickFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        trv::GuardHandler(this, [&] {
            QPainter p(this);
            FOwner->PaintList(p);
        });
    }
    void mousePressEvent(QMouseEvent* Event) override
    {
        // The position is in the whole list's coordinates, so scrolling is already counted:
        // scrolled down by 48, a press at the top of the view arrives with y 48, which is row 2.
        trv::GuardHandler(this, [&] { FOwner->ListMouseDown(Event->position().toPoint()); });
    }

private:
    TLayersSidebarLayout* FOwner;
};

} // namespace

TLayersSidebarLayout::TLayersSidebarLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    const TTheme& theme = Theme();
    FHeading = CreateSidebarHeading(this, theme, "LAYERS");
    FLayerScroll = new QScrollArea(this);
    FLayerScroll->setFrameShape(QFrame::NoFrame);
    FLayerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FLayerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area stretches the rows to its own size but not below their minimum height, so
    // the scroll bar appears once RowsChanged sets a height that no longer fits.
    FLayerScroll->setWidgetResizable(true);
    FLayerList = new TLayerRows(this);
    FLayerScroll->setWidget(FLayerList);
    // A step of the scroll bar is one row.
    FLayerScroll->verticalScrollBar()->setSingleStep(RowHeight);
    FButtonBar = CreateSidebarButtonBar(this, theme);
    TAppController* c = Controller;
    FAddButton = TIconButtonGroupItem::Create(FButtonBar, theme.PanelBackground, "Add", "add",
                                              [c](void*) { c->AddShapeFile(); });
    FDeleteButton = TIconButtonGroupItem::Create(FButtonBar, theme.PanelBackground, "Delete", "delete",
                                                 [this](void*) { DeleteSelected(); });
    FButtonBar->Buttons().Add(FAddButton);
    FButtonBar->Buttons().Add(FDeleteButton);

    TOpenedShpFileList& list = Controller->ViewModel().OpenedShapeFiles();
    // Appending here matches the list's own appending, which keeps a row's number equal to its
    // entry's index.
    FAddedToken = list.OnAdded().Add([this](TOpenedShpFileList*, TOpenedShpFile* Item) {
        FItemData.push_back(Item);
        RowsChanged();
    });
    // The entry has already left the list, so its old row is looked up in FItemData.
    FRemovedToken = list.OnRemoved().Add([this](TOpenedShpFileList*, TOpenedShpFile* Item) {
        const auto it = std::find(FItemData.begin(), FItemData.end(), Item);
        if (it == FItemData.end())
            return;
        const int row = int(it - FItemData.begin());
        FItemData.erase(it);
        // The selection stays with its entry: with row 3 selected, removing row 1 makes it 2,
        // removing row 3 clears it, and removing row 5 leaves it.
        if (FSelected == row)
            FSelected = -1;
        else if (FSelected > row)
            --FSelected;
        RowsChanged();
    });
    FChangedToken =
        list.OnItemChanged().Add([this](TOpenedShpFileList*, TOpenedShpFile*) { FLayerList->update(); });
}

void TLayersSidebarLayout::DoLayout()
{
    LayoutSidebarParts(FHeading, FLayerScroll, FButtonBar, size());
}

void TLayersSidebarLayout::RowsChanged()
{
    FLayerList->setMinimumHeight(int(FItemData.size()) * RowHeight);
    FLayerList->update();
}

void TLayersSidebarLayout::ListMouseDown(const QPoint& Pos)
{
    // Division rounds toward zero, so y -5 would also give row 0; the sign of y is therefore
    // tested separately.
    const int row = Pos.y() / RowHeight;
    if (Pos.y() < 0 || row >= int(FItemData.size()))
        return;
    FSelected = row;
    FLayerList->update();
    TOpenedShpFile* item = FItemData[size_t(row)];
    // The check box and swatch rectangles are relative to a row: y 60 is row 2 with y 12 inside
    // it.
    const QPoint inRow(Pos.x(), Pos.y() - row * RowHeight);
    if (ItemCheckBoxRect().contains(inRow)) {
        // No repaint is asked for here: the setter raises the list's item-changed event, whose
        // handler repaints.
        item->SetVisible(!item->Visible());
    } else if (ItemColorBoxRect().contains(inRow)) {
        trw::IColorChooserPtr chooser =
            ChooserFactory ? ChooserFactory() : trw::TColorChooserFactory::GetObject();
        chooser->SetColor(item->ShpColor());
        if (chooser->Execute())
            item->SetShpColor(chooser->GetColor());
    }
}

void TLayersSidebarLayout::DeleteSelected()
{
    // FSelected is -1 when nothing is selected. The row itself is dropped by the OnRemoved handler
    // during Delete, which also clears the selection, so pressing Delete again does nothing.
    if (FSelected < 0 || FSelected >= int(FItemData.size()))
        return;
    Controller()->ViewModel().OpenedShapeFiles().Delete(FSelected);
}

void TLayersSidebarLayout::PaintList(QPainter& Painter)
{
    const TTheme& theme = Theme();
    // The list can be taller than its rows, so the space below them is filled too.
    Painter.fillRect(FLayerList->rect(), trw::VclToQColor(theme.PanelBackground));
    for (int row = 0; row < int(FItemData.size()); ++row) {
        const TOpenedShpFile* item = FItemData[size_t(row)];
        const QRect r(0, row * RowHeight, FLayerList->width(), RowHeight);
        const bool selected = row == FSelected;
        Painter.fillRect(r, trw::VclToQColor(selected ? theme.OffsetPanelBackground : theme.PanelBackground));
        if (const QImage* box = RegisteredImage(item->Visible() ? "checkbox_on" : "checkbox_off"))
            Painter.drawImage(ItemCheckBoxRect().translated(r.topLeft()).topLeft(), *box);
        const QRect swatch = ItemColorBoxRect().translated(r.topLeft());
        Painter.fillRect(swatch, trw::VclToQColor(item->ShpColor()));
        Painter.setPen(FLayerList->palette().color(QPalette::Dark));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // shrinking to keep it on the swatch's edge.
        Painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        Painter.setPen(trw::VclToQColor(theme.GeneralText));
        const QRect text(QPoint(ItemTextLeft, r.top()), QPoint(r.right(), r.bottom()));
        Painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         Painter.fontMetrics().elidedText(item->ShpLabel(), Qt::ElideRight, text.width()));
        if (selected && FLayerList->hasFocus()) {
            Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            Painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

} // namespace skv
