/*
 * Shows a table of query points against raster layers, with one row for a point and, after the
 * first column, one column for each layer's value there. The control holds the row order, the
 * column order and a map from point to layer values; the model and the row delegate keep no data
 * and read these lists directly. Events of the layer manager and of the point layer change the
 * lists, read values again and then reset or refresh the model. Menu and button actions add and
 * delete points through the point layer, so those rows follow from its events.
 */
#include "gpnGeoPaneInfoQueryListControl.h"

#include "gpnAddMultipleInfoQueryPointDialog.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInfoQueryPointDialog.h"
#include "gpnNumberText.h"
#include "idlbIdrisiImageTypes.h"
#include "trvAppExceptionHandler.h"
#include "trvBaseToggleButton.h"
#include "trvColor32Button.h"
#include "trvExternalResources.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace gpn {

namespace {

const QString kCursorImage = QStringLiteral("MapWindowFactory.Tools.None");

// A layer without an entry in the row gives a dash, so a point outside the raster and a cell that
// could not be read look the same.
QString CellText(const TInfoQueryRowData& Row, const TIdrisiMapLayer* Layer)
{
    const auto it = Row.constFind(Layer);
    return it == Row.cend() ? QStringLiteral("-") : FormatUserFloat("%.3f", it->Value);
}

} // namespace

// ---------------------------------------------------------------------------
// TInfoQueryListModel

TInfoQueryListModel::TInfoQueryListModel(TGeoPaneInfoQueryListControl* Control)
    : QAbstractTableModel(Control), FControl(Control)
{}

int TInfoQueryListModel::rowCount(const QModelIndex& Parent) const
{
    // A valid parent is a cell, and cells have no children; this keeps the table flat in the tree
    // view.
    return Parent.isValid() ? 0 : static_cast<int>(FControl->DataPoints().size());
}

int TInfoQueryListModel::columnCount(const QModelIndex& Parent) const
{
    // The extra column holds the point's name, so three layers give four columns and layer i
    // stands in column i + 1.
    return Parent.isValid() ? 0 : 1 + static_cast<int>(FControl->DataLayers().size());
}

QVariant TInfoQueryListModel::data(const QModelIndex& Index, int Role) const
{
    if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= rowCount())
        return {};
    const TInfoQueryPoint* point = FControl->DataPoints()[Index.row()];
    if (Index.column() == 0)
        return FControl->IsCursorRow(Index.row()) ? QStringLiteral("Cursor") : point->LabelOrLocation();
    const TIdrisiMapLayer* layer = FControl->DataLayers().at(Index.column() - 1);
    // value() yields an empty row for a point that has no entry yet, which CellText shows as
    // dashes.
    return CellText(FControl->DataModel().value(point), layer);
}

QVariant TInfoQueryListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    if (Section == 0)
        return QStringLiteral("Point");
    // Section 1 is layer 0; a section past the last layer falls through to the empty result.
    if (Section - 1 < static_cast<int>(FControl->DataLayers().size()))
        return FControl->DataLayers()[Section - 1]->LayerName();
    return {};
}

// For rows or columns that come or go: the view asks for the counts again and loses its selection
// and current row. Refresh is enough when only values changed.
void TInfoQueryListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void TInfoQueryListModel::Refresh()
{
    // An empty table has no cell (0, 0) to name as a corner, so nothing is sent. The column count
    // is at least 1, so the last corner is valid whenever a row exists.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---------------------------------------------------------------------------
// TInfoQueryRowDelegate

TInfoQueryRowDelegate::TInfoQueryRowDelegate(TGeoPaneInfoQueryListControl* Control)
    : QStyledItemDelegate(Control), FControl(Control)
{}

// Draws the whole cell itself, without the base class: background, then a cursor image, point
// marker or colour swatch, then the text to the right of it.
void TInfoQueryRowDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                  const QModelIndex& Index) const
{
    const bool selected = Option.state & QStyle::State_Selected;
    const QColor background = Option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor text = Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect cell = Option.rect;
    const int rowHeight = cell.height();
    // The view uses the same painter for other cells, so the pen set here is put back by restore()
    // at the end.
    Painter->save();
    Painter->fillRect(cell, background);
    Painter->setPen(text);
    const QString caption = Index.data().toString();
    const TInfoQueryPoint* point = FControl->DataPoints().at(Index.row());
    int textLeft = cell.left() + 2;
    if (Index.column() == 0) {
        if (FControl->IsCursorRow(Index.row())) {
            if (trv::TExternalResources::Instance().HasResource(kCursorImage))
                Painter->drawImage(cell.topLeft() + QPoint(1, 1),
                                   *trv::TExternalResources::Instance().GetObject(kCursorImage));
        } else {
            // In a row 20 pixels high the marker is 18 by 18, drawn one pixel in from the cell's
            // corner. The point handed to InfoPointPaint is (9, 18), the middle of the bottom
            // edge.
            const int size = std::max(rowHeight - 2, 1);
            QImage marker(size, size, QImage::Format_ARGB32);
            // Filled with the cell's own background so that the square around the marker does not
            // show on a selected row.
            marker.fill(background);
            QPainter markerPainter(&marker);
            InfoPointPaint(TMapPoint(size / 2.0L, static_cast<long double>(size)), markerPainter,
                           point->Color(), false, size, 1);
            // Painting on the image has to be finished before the image itself is drawn into the
            // cell.
            markerPainter.end();
            Painter->drawImage(cell.topLeft() + QPoint(1, 1), marker);
        }
        // Kept clear of the image square whether or not a cursor image was found, so the names in
        // the first column line up.
        textLeft = cell.left() + rowHeight + 3;
    } else {
        const TIdrisiMapLayer* layer = FControl->DataLayers().at(Index.column() - 1);
        const TInfoQueryRowData row = FControl->DataModel().value(point);
        const auto it = row.constFind(layer);
        // Without a value there is no swatch, and the dash starts at the cell's left margin.
        if (it != row.cend()) {
            // In a row 20 pixels high the side is 16: the swatch covers left + 2 to left + 17, and
            // the text starts at left + 20.
            const int side = std::max(rowHeight - 4, 1);
            const QRect swatch(cell.left() + 2, cell.top() + 2, side, side);
            Painter->fillRect(swatch, QColor::fromRgba(it->Color));
            Painter->setPen(Qt::black);
            // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and
            // height, so it is shrunk by one to keep the outline on the swatch.
            Painter->drawRect(swatch.adjusted(0, 0, -1, -1));
            Painter->setPen(text);
            textLeft = swatch.right() + 1 + 2;
        }
    }
    // The width is held at zero when the column is narrower than the picture beside the text.
    const QRect textRect(textLeft, cell.top(), std::max(cell.right() - textLeft, 0), rowHeight);
    Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    Painter->restore();
}

// ---------------------------------------------------------------------------
// TGeoPaneInfoQueryListControl

TGeoPaneInfoQueryListControl::TGeoPaneInfoQueryListControl(QWidget* Parent) : QWidget(Parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FAddMenu = new QMenu(this);
    FAddPointAction = FAddMenu->addAction(QStringLiteral("Add point..."));
    FAddMultipleAction = FAddMenu->addAction(QStringLiteral("Add multiple points..."));

    FButtonBar = new trw::TToggleButtonBar(this);
    const auto makeButton = [this](const QString& Hint, const QString& Image) {
        auto* button = new trw::TPngButton(FButtonBar);
        button->setToolTip(Hint);
        button->SetAutoToggle(false);
        const QImage* image = trv::TExternalResources::Instance().GetObject(Image);
        button->SetImage(image);
        button->setFixedSize(image->size());
        FButtonBar->Buttons().Add(button);
        return button;
    };
    FAddButton = makeButton(QStringLiteral("Add"), QStringLiteral("MapWindowFactory.AddLayer"));
    FDeleteButton = makeButton(QStringLiteral("Delete"), QStringLiteral("MapWindowFactory.DeleteLayer"));
    FEditButton = makeButton(QStringLiteral("Edit"), QStringLiteral("MapWindowFactory.Edit"));
    FCopyButton = makeButton(QStringLiteral("Copy"), QStringLiteral("MapWindowFactory.Copy"));
    layout->addWidget(FButtonBar);

    FModel = new TInfoQueryListModel(this);
    FPointListView = new QTreeView(this);
    FPointListView->setRootIsDecorated(false);
    FPointListView->setUniformRowHeights(true);
    FPointListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FPointListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FPointListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPointListView->setModel(FModel);
    FPointListView->setItemDelegate(new TInfoQueryRowDelegate(this));
    // Column 0 exists even without layers, so its width can be set as soon as the model is in
    // place; layer columns get theirs in LayerAdded.
    FPointListView->setColumnWidth(0, 200);
    layout->addWidget(FPointListView, 1);

    // Turns a member function into a click handler that runs under GuardHandler. Fn is captured by
    // value because the handler outlives this constructor.
    const auto guarded = [this](void (TGeoPaneInfoQueryListControl::*Fn)()) {
        return [this, Fn](void*) { trv::GuardHandler(this, [&] { (this->*Fn)(); }); };
    };
    FAddButton->OnClick = [this](void*) {
        trv::GuardHandler(this,
                          [&] { FAddMenu->popup(FAddButton->mapToGlobal(QPoint(0, FAddButton->height()))); });
    };
    FDeleteButton->OnClick = guarded(&TGeoPaneInfoQueryListControl::DeleteSelected);
    FEditButton->OnClick = guarded(&TGeoPaneInfoQueryListControl::EditSelected);
    FCopyButton->OnClick = guarded(&TGeoPaneInfoQueryListControl::CopyToClipboard);
    connect(FAddPointAction, &QAction::triggered, this,
            [this] { trv::GuardHandler(this, [&] { AddPoint(); }); });
    connect(FAddMultipleAction, &QAction::triggered, this,
            [this] { trv::GuardHandler(this, [&] { AddMultiplePoints(); }); });
}

// Qt would delete the child view only in the QWidget destructor, after this class's members are
// gone, so it is deleted here while they still exist.
TGeoPaneInfoQueryListControl::~TGeoPaneInfoQueryListControl()
{
    // The view asks the model, which reads this control's lists, until it
    // goes.
    delete FPointListView;
}

void TGeoPaneInfoQueryListControl::SetLayerManager(const ILayerManagerPtr& Manager)
{
    // The old subscriptions go first, so the previous manager no longer reaches this control. The
    // call leaves FDataLayers as it is; columns come and go through the layer events below.
    FAddedToken.Reset();
    FRemovedToken.Reset();
    FInvalidatedToken.Reset();
    FLayerManager = Manager;
    if (FLayerManager) {
        FAddedToken =
            FLayerManager->GetOnLayerAdded().Add([this](ILayerManager*, TBaseMapLayer* L) { LayerAdded(L); });
        FRemovedToken = FLayerManager->GetOnLayerRemoved().Add(
            [this](ILayerManager*, TBaseMapLayer* L) { LayerRemoved(L); });
        FInvalidatedToken = FLayerManager->GetOnLayerInvalidated().Add(
            [this](ILayerManager*, TBaseMapLayer* L) { LayerInvalidated(L); });
    }
    FModel->Reset();
}

// Null is allowed: it ends the subscriptions, and adding points then does nothing. Rows already in
// the table stay.
void TGeoPaneInfoQueryListControl::SetIQPLayer(TInfoQueryPointLayer* Layer)
{
    FPointAddedToken.Reset();
    FPointRemovedToken.Reset();
    FIQPLayer = Layer;
    if (Layer) {
        FPointAddedToken =
            Layer->OnAdded().Add([this](TInfoQueryPointLayer*, TInfoQueryPoint* P) { PointAdded(P); });
        FPointRemovedToken =
            Layer->OnRemoved().Add([this](TInfoQueryPointLayer*, TInfoQueryPoint* P) { PointRemoved(P); });
    }
}

// Makes the row that follows the cursor; a second call changes nothing. Call it before other
// points arrive, because SetCursorMapPt updates the row only while it is row 0. The point belongs
// to this control and is never handed to the point layer.
void TGeoPaneInfoQueryListControl::AddCursorInfoQueryPoint()
{
    if (FCursorInfoQueryPoint)
        return;
    FCursorInfoQueryPoint = std::make_unique<TInfoQueryPoint>(nullptr, TMapPoint(0, 0), 0xFF000000);
    PointAdded(FCursorInfoQueryPoint.get());
}

// Compares by address, not by label or position, and accepts any row number, including ones out of
// range.
bool TGeoPaneInfoQueryListControl::IsCursorRow(int Row) const
{
    return FCursorInfoQueryPoint && Row >= 0 && Row < static_cast<int>(FDataPoints.size()) &&
           FDataPoints[Row] == FCursorInfoQueryPoint.get();
}

void TGeoPaneInfoQueryListControl::SetCursorMapPt(const TMapPoint& MapPt, const IWorldSystemPtr& WS)
{
    // Called with an unchanged position and world system, this returns before any raster is read.
    if (FWorldSystem == WS && FCursorMapPt.X == MapPt.X && FCursorMapPt.Y == MapPt.Y)
        return;
    FCursorMapPt = MapPt;
    FWorldSystem = WS;
    // The position and world system are kept even without a cursor point, since PopulateDataRows
    // needs a world system before it fills any row.
    if (!FCursorInfoQueryPoint)
        return;
    FCursorInfoQueryPoint->SetPoint(MapPt);
    if (IsCursorRow(0)) {
        PopulateDataRows(FCursorInfoQueryPoint.get());
        FModel->Refresh();
    }
}

void TGeoPaneInfoQueryListControl::LayerAdded(TBaseMapLayer* Layer)
{
    // Only raster layers have values to read, so other kinds get no column.
    auto* raster = dynamic_cast<TIdrisiMapLayer*>(Layer);
    if (!raster)
        return;
    FDataLayers.push_back(raster);
    FModel->Reset();
    // Column 0 is the point, so the list's new size is the new layer's column: the first raster
    // gets column 1. The reset has to come first, or the view would not know the column yet.
    FPointListView->setColumnWidth(static_cast<int>(FDataLayers.size()), 150);
    RecomputeTable();
}

void TGeoPaneInfoQueryListControl::LayerRemoved(TBaseMapLayer* Layer)
{
    // Looked up by address, so a layer that never got a column is simply not found.
    const auto it = std::find(FDataLayers.begin(), FDataLayers.end(), Layer);
    if (it == FDataLayers.end())
        return;
    const TIdrisiMapLayer* gone = *it;
    FDataLayers.erase(it);
    // The rows are keyed by layer address, so the entries go together with the column and no key
    // to a departed layer stays behind.
    for (TInfoQueryRowData& row : FDataModel)
        row.remove(gone);
    FModel->Reset();
    RecomputeTable();
}

void TGeoPaneInfoQueryListControl::LayerInvalidated(TBaseMapLayer* Layer)
{
    if (dynamic_cast<TIdrisiMapLayer*>(Layer))
        RecomputeTable();
}

void TGeoPaneInfoQueryListControl::PointAdded(TInfoQueryPoint* Point)
{
    // The list holds a bare pointer; whoever owns the point must have it reported to PointRemoved
    // before it is destroyed.
    FDataPoints.push_back(Point);
    // Filled before the reset so that the view finds the values when it asks again.
    PopulateDataRows(Point);
    FModel->Reset();
}

void TGeoPaneInfoQueryListControl::PointRemoved(TInfoQueryPoint* Point)
{
    const auto it = std::find(FDataPoints.begin(), FDataPoints.end(), Point);
    if (it == FDataPoints.end())
        return;
    FDataPoints.erase(it);
    FDataModel.remove(Point);
    FModel->Reset();
}

// Builds one point's row anew from all layers. A layer that yields no value is left out of the row
// instead of being stored as zero.
void TGeoPaneInfoQueryListControl::PopulateDataRows(const TInfoQueryPoint* Point)
{
    FDataModel.remove(Point);
    TInfoQueryRowData row;
    for (TIdrisiMapLayer* layer : FDataLayers) {
        // FWorldSystem only decides here whether values are read at all; the conversion below uses
        // the layer's own world system.
        if (!FWorldSystem || !layer->Image() || !layer->LayerArea().WorldSystem)
            continue;
        // A cell that cannot be read or coloured stays empty.
        try {
            const TWorldMapArea& area = layer->LayerArea();
            // Both the bounds test and the reading work in the raster's own coordinates, so the
            // point is converted first.
            const TMapPoint local = area.WorldSystem->ToLocalPoint(Point->Point());
            if (!area.Area.Contains(local))
                continue;
            TInfoQueryRowDataValue value;
            value.Value = layer->Image()->ReadXY(static_cast<float>(local.X), static_cast<float>(local.Y));
            // Without a colour the value is dropped too, so an entry in the row has both and the
            // delegate can draw its swatch without asking.
            if (!layer->ColorCalc())
                continue;
            value.Color = layer->ColorCalc()->GetColor(value.Value);
            // Inserted only once reading and colouring have both succeeded, so an exception leaves
            // no half-filled entry.
            row.insert(layer, value);
        } catch (const std::exception&) {
            continue;
        }
    }
    FDataModel.insert(Point, row);
}

void TGeoPaneInfoQueryListControl::RecomputeTable()
{
    // PopulateDataRows changes only FDataModel, so walking FDataPoints meanwhile is sound.
    for (const TInfoQueryPoint* point : FDataPoints)
        PopulateDataRows(point);
    FModel->Refresh();
    FPointListView->viewport()->update();
}

std::vector<int> TGeoPaneInfoQueryListControl::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : FPointListView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows in no promised order; sorting gives the copied text the order
    // of the table.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Hands the new point to the point layer and adds no row itself; the row appears when the layer
// reports the point to PointAdded. The label is set beforehand, so listeners see the finished
// point.
void TGeoPaneInfoQueryListControl::AddQueryPoint(const TMapPoint& At, trv::TColor32 Color,
                                                 const QString& Label)
{
    if (!FIQPLayer)
        return;
    auto point = std::make_unique<TInfoQueryPoint>(FIQPLayer.data(), At, Color);
    point->SetPointLabel(Label);
    FIQPLayer->Points().Add(std::move(point));
}

void TGeoPaneInfoQueryListControl::AddPoint()
{
    TInfoQueryPointDialog dialog(this);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    AddQueryPoint(TMapPoint(dialog.PointX(), dialog.PointY()), dialog.PointColor(), dialog.PointLabel());
}

void TGeoPaneInfoQueryListControl::AddMultiplePoints()
{
    TAddMultipleInfoQueryPointDialog dialog(this);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    TIQPAItemsControl* items = dialog.Items();
    for (int i = 0; i < items->Count(); ++i) {
        const TIQPAItemControl* row = items->Item(i);
        long double x = 0, y = 0;
        // A row whose x or y is not a number is skipped without a message, and the remaining rows
        // are still added.
        if (!trv::TryStrToFloat(row->XEdit()->text(), x) || !trv::TryStrToFloat(row->YEdit()->text(), y))
            continue;
        AddQueryPoint(TMapPoint(x, y), row->ColorShape()->SelectedColor(), row->LabelEdit()->text());
    }
}

void TGeoPaneInfoQueryListControl::DeleteSelected()
{
    // The points are collected before any is removed, because PointRemoved shifts the rows: with
    // rows 1 and 2 selected, removing row 1 turns the old row 2 into row 1.
    std::vector<TInfoQueryPoint*> doomed;
    for (int row : SelectedRows())
        if (!IsCursorRow(row))
            doomed.push_back(FDataPoints[row]);
    for (TInfoQueryPoint* point : doomed)
        if (FIQPLayer)
            FIQPLayer->Points().Remove(point);
    FModel->Reset();
}

void TGeoPaneInfoQueryListControl::EditSelected()
{
    const QModelIndex current = FPointListView->currentIndex();
    // The current row can be one the user has just deselected, so it must be selected as well.
    // With several rows selected only the current one is edited, and the cursor row never is.
    if (!current.isValid() ||
        !FPointListView->selectionModel()->isRowSelected(current.row(), QModelIndex()) ||
        IsCursorRow(current.row()))
        return;
    TInfoQueryPoint* point = FDataPoints.at(current.row());
    TInfoQueryPointDialog dialog(this);
    dialog.SetPointX(point->Point().X);
    dialog.SetPointY(point->Point().Y);
    dialog.SetPointColor(point->Color());
    // Takes the bare label, not LabelOrLocation, so a point without a label does not get its
    // location stored as one.
    dialog.SetPointLabel(point->PointLabel());
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    point->SetPoint(TMapPoint(dialog.PointX(), dialog.PointY()));
    point->SetColor(dialog.PointColor());
    point->SetPointLabel(dialog.PointLabel());
    // The point may have moved, so its values are read again; the point layer is invalidated
    // separately below.
    PopulateDataRows(point);
    FModel->Refresh();
    FPointListView->viewport()->update();
    if (FIQPLayer)
        FIQPLayer->Invalidate();
}

// Builds tab-separated text with names in quotes and values without. A point A with a value on the
// first layer and none on the second gives "A", tab, the value to three decimals, tab, a dash.
QString TGeoPaneInfoQueryListControl::TableText() const
{
    const QString tab = QStringLiteral("\t");
    const QString quote = QStringLiteral("\"");
    QString text = QStringLiteral("Location");
    for (const TIdrisiMapLayer* layer : FDataLayers)
        text += tab + quote + layer->LayerName() + quote;
    text += QLatin1Char('\n');
    std::vector<int> rows = SelectedRows();
    // With nothing selected the whole table is taken. If only the cursor row is selected, the loop
    // below skips it and just the heading line remains.
    if (rows.empty())
        for (int r = 0; r < static_cast<int>(FDataPoints.size()); ++r)
            rows.push_back(r);
    for (int r : rows) {
        if (IsCursorRow(r))
            continue;
        const TInfoQueryPoint* point = FDataPoints[r];
        text += quote + point->LabelOrLocation() + quote;
        const TInfoQueryRowData values = FDataModel.value(point);
        for (const TIdrisiMapLayer* layer : FDataLayers)
            text += tab + CellText(values, layer);
        text += QLatin1Char('\n');
    }
    return text;
}

void TGeoPaneInfoQueryListControl::CopyToClipboard()
{
    QApplication::clipboard()->setText(TableText());
}

} // namespace gpn
