/*
 * Keeps a three-column list in step with a ruler layer and turns button clicks into changes on
 * that layer. A row carries only a ruler pointer; the delegate looks it up at paint time and
 * DrawCell reads the ruler's current fields. Rows come and go through the layer's added and
 * removed events rather than in the button actions, so changes made elsewhere reach the list too.
 * SetRulersLayer drops the old subscriptions, makes new ones and rebuilds the rows.
 */
#include "gpnGeoPaneRulersPanelControl.h"

#include "gpnNumberText.h"
#include "gpnRulerDialog.h"
#include "trvAppExceptionHandler.h"
#include "trvBaseToggleButton.h"
#include "trvExternalResources.h"
#include "trvMessageBox.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace gpn {

namespace {

// The values double as column indexes, so their order must match the header labels and the cases
// in DrawCell.
enum TRulerColumn
{
    rcLocation,
    rcType,
    rcColor,
};

// Hands every cell to the panel to draw.
class TRulerRowDelegate : public QStyledItemDelegate
{
public:
    TRulerRowDelegate(const TGeoPaneRulersPanelControl* Panel, QTreeWidget* ListView)
        : QStyledItemDelegate(ListView), FPanel(Panel), FListView(ListView)
    {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        trv::GuardHandler(FListView, [&] {
            // Every row is a top-level item, so the model row number is enough to find it.
            const TRulerItem* ruler =
                TGeoPaneRulersPanelControl::RulerOfRow(FListView->topLevelItem(Index.row()));
            if (!ruler)
                return;
            // DrawCell changes the pen, brush and render hint; saving here keeps those changes
            // from leaking into the next cell the view paints.
            Painter->save();
            FPanel->DrawCell(*Painter, Option.rect, Index.column(), *ruler,
                             Option.state.testFlag(QStyle::State_Selected));
            Painter->restore();
        });
    }

private:
    const TGeoPaneRulersPanelControl* FPanel;
    QTreeWidget* FListView;
};

} // namespace

TGeoPaneRulersPanelControl::TGeoPaneRulersPanelControl(QWidget* Parent) : QWidget(Parent)
{
    // The bar has to exist before the NewButton calls, which use it as parent and add each button
    // to it.
    FButtonBar = new trw::TToggleButtonBar(this);
    FAddButton = NewButton(QStringLiteral("Add ruler"), QStringLiteral("MapWindowFactory.AddLayer"),
                           &TGeoPaneRulersPanelControl::AddRuler);
    FDelButton = NewButton(QStringLiteral("Delete ruler"), QStringLiteral("MapWindowFactory.DeleteLayer"),
                           &TGeoPaneRulersPanelControl::DeleteRuler);
    FEditButton = NewButton(QStringLiteral("Edit ruler"), QStringLiteral("MapWindowFactory.Edit"),
                            &TGeoPaneRulersPanelControl::EditRuler);

    FListView = new QTreeWidget(this);
    FListView->setColumnCount(3);
    FListView->setHeaderLabels({QStringLiteral("Location"), QStringLiteral("Type"), QStringLiteral("Color")});
    FListView->header()->setStretchLastSection(false);
    FListView->setColumnWidth(rcLocation, 70);
    FListView->setColumnWidth(rcType, 50);
    FListView->setColumnWidth(rcColor, 60);
    FListView->setRootIsDecorated(false);
    FListView->setUniformRowHeights(true);
    FListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the list passed as its parent is what
    // deletes it.
    FListView->setItemDelegate(new TRulerRowDelegate(this, FListView));
    LayoutChildren();
}

// Builds one command button, sized to its image, and binds its click to a member function of the
// panel. The button is a descendant of the panel, so the captured pointer stays valid for as long
// as the button exists.
trw::TPngButton* TGeoPaneRulersPanelControl::NewButton(const QString& Hint, const QString& ImageName,
                                                       void (TGeoPaneRulersPanelControl::*Action)())
{
    auto* button = new trw::TPngButton(FButtonBar);
    // A command button: it never stays down.
    button->SetAutoToggle(false);
    const QImage* image = trv::TExternalResources::Instance().GetObject(ImageName);
    button->SetImage(image);
    button->resize(image->size());
    button->setToolTip(Hint);
    button->OnClick = [this, Action](void*) { (this->*Action)(); };
    FButtonBar->Buttons().Add(button);
    return button;
}

void TGeoPaneRulersPanelControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    trv::GuardHandler(this, [this] { LayoutChildren(); });
}

void TGeoPaneRulersPanelControl::LayoutChildren()
{
    // The bar gets its width first, then lays out its buttons; its height is read only after that,
    // so the list starts below the final bar.
    FButtonBar->resize(width(), FButtonBar->height());
    FButtonBar->Layout();
    FButtonBar->move(0, 0);
    const int top = FButtonBar->height();
    // The clamp covers a panel shorter than its bar: with a height of 30 and a bar of 40 the list
    // gets height 0, not -10.
    FListView->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TGeoPaneRulersPanelControl::SetRulersLayer(TRulerMapLayer* Value)
{
    if (Value == FRulersLayer)
        return;
    // Dropping both subscriptions before the switch ensures that the previous layer can no longer
    // add or remove rows here.
    FAddedToken.Reset();
    FRemovedToken.Reset();
    FRulersLayer = Value;
    if (FRulersLayer) {
        FAddedToken = FRulersLayer->OnRulerAdded().Add([this](QObject*, TRulerItem* R) { RulerAdded(R); });
        FRemovedToken =
            FRulersLayer->OnRulerRemoved().Add([this](QObject*, TRulerItem* R) { RulerRemoved(R); });
    }
    RebuildList();
}

// Lists horizontal rulers first, then vertical ones. This grouping holds only right after a
// rebuild, because a ruler added later goes to the end whatever its orientation. Without a layer
// the list is left empty.
void TGeoPaneRulersPanelControl::RebuildList()
{
    FListView->clear();
    if (!FRulersLayer)
        return;
    for (const auto& ruler : FRulersLayer->HRulers())
        AppendRow(ruler.get());
    for (const auto& ruler : FRulersLayer->VRulers())
        AppendRow(ruler.get());
}

void TGeoPaneRulersPanelControl::AppendRow(TRulerItem* Ruler)
{
    // Caption and sub-items stay empty: everything shown is drawn.
    auto* row = new QTreeWidgetItem(FListView, {QString(), QString(), QString()});
    // The pointer travels as an integer in column 0 and RulerOfRow casts it back. The row does not
    // own the ruler, so it must be gone before anything reads a deleted one.
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(Ruler)));
}

TRulerItem* TGeoPaneRulersPanelControl::RulerOfRow(const QTreeWidgetItem* Row)
{
    return Row ? reinterpret_cast<TRulerItem*>(Row->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TGeoPaneRulersPanelControl::RulerAdded(TRulerItem* Ruler)
{
    AppendRow(Ruler);
}

// Finds the row by comparing addresses, without reading the ruler itself. A ruler has one row, so
// the search stops at the first match.
void TGeoPaneRulersPanelControl::RulerRemoved(TRulerItem* Ruler)
{
    for (int i = 0; i < FListView->topLevelItemCount(); ++i) {
        if (RulerOfRow(FListView->topLevelItem(i)) == Ruler) {
            // Taking the item out hands its ownership to the caller, hence the delete.
            delete FListView->takeTopLevelItem(i);
            return;
        }
    }
}

// The list allows a single selection, so the first selected item is the only one; with nothing
// selected the result is null.
TRulerItem* TGeoPaneRulersPanelControl::SelectedRuler() const
{
    const QList<QTreeWidgetItem*> selected = FListView->selectedItems();
    return selected.isEmpty() ? nullptr : RulerOfRow(selected.first());
}

// Does nothing without a layer or when the dialog is cancelled. The new ruler is filled in
// completely before it is handed to the layer, whose added event then creates the row.
void TGeoPaneRulersPanelControl::AddRuler()
{
    if (!FRulersLayer)
        return;
    TRulerDialog dialog(this);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    auto ruler = std::make_unique<TRulerItem>();
    try {
        ruler->Location = dialog.RulerLocation();
        ruler->Color = dialog.RulerColor();
        ruler->Orientation = dialog.RulerOrientation();
    } catch (const trv::Exception&) {
        // Bad location text or no type chosen: nothing is added.
        return;
    }
    FRulersLayer->Add(std::move(ruler));
}

void TGeoPaneRulersPanelControl::DeleteRuler()
{
    // The pointer is fetched before the deletion and must not be used after it.
    TRulerItem* ruler = SelectedRuler();
    if (!ruler || !FRulersLayer)
        return;
    // The removed event takes the row away.
    FRulersLayer->Delete(ruler);
    FRulersLayer->Invalidate();
}

void TGeoPaneRulersPanelControl::EditRuler()
{
    TRulerItem* ruler = SelectedRuler();
    if (!ruler || !FRulersLayer)
        return;
    TRulerDialog dialog(this);
    dialog.SetRulerLocation(float(ruler->Location));
    dialog.SetRulerOrientation(ruler->Orientation);
    dialog.SetRulerColor(ruler->Color);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    // Read everything before changing anything, so bad input leaves the
    // ruler as it was.
    const float location = dialog.RulerLocation();
    const TRulerOrientation orientation = dialog.RulerOrientation();
    const trv::TColor32 color = dialog.RulerColor();
    ruler->Location = location;
    ruler->Color = color;
    // The layer keeps horizontal and vertical rulers in separate lists, so a new orientation goes
    // through the layer instead of being assigned like location and colour.
    if (orientation != ruler->Orientation)
        FRulersLayer->ChangeOrientation(ruler, orientation);
    FRulersLayer->Invalidate();
    // The edit leaves the row's item data untouched, so the view has to be told to repaint.
    FListView->viewport()->update();
}

void TGeoPaneRulersPanelControl::DrawCell(QPainter& Painter, const QRect& CellRect, int Column,
                                          const TRulerItem& Ruler, bool Selected) const
{
    const QPalette& pal = FListView->palette();
    const QColor background = Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    const QColor text = Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // Without antialiasing the one-pixel lines and the swatch outline stay sharp.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.fillRect(CellRect, background);
    Painter.setPen(text);
    switch (Column) {
    case rcLocation:
        Painter.drawText(CellRect.adjusted(2, 0, -2, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         FormatUserFloat("%.3f", double(Ruler.Location)));
        break;
    case rcType: {
        const QRect r = CellRect.adjusted(2, 2, -2, -2);
        // Drawn the way the ruler shows on the map.
        if (Ruler.Orientation == roVertical) {
            // For a cell 20 pixels high starting at 0, the inset rectangle starts at 2 and is 16
            // high, so the line lies at y = 10.
            const int y = r.top() + r.height() / 2;
            Painter.drawLine(r.left(), y, r.right(), y);
        } else {
            const int x = r.left() + r.width() / 2;
            Painter.drawLine(x, r.top(), x, r.bottom());
        }
        break;
    }
    case rcColor: {
        const QRect r = CellRect.adjusted(3, 4, -3, -4);
        // The colour is shown opaque whatever its alpha byte holds; the outline uses the text pen
        // and so follows the selection.
        Painter.setBrush(QColor::fromRgb(Ruler.Color | 0xFF000000u));
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size on the
        // right and bottom. A 60 x 20 cell leaves 54 x 12, so 53 x 11 is passed to fill exactly
        // that.
        Painter.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    default:
        break;
    }
}

} // namespace gpn
