#pragma once

// A table of the cell value and colour of every raster layer of a map at each
// info-query point, with a "Cursor" row that follows the mouse, buttons to
// add, delete and edit points and to copy the table as tab-separated text.

#include "gpnInfoQueryPointsLayer.h"
#include "gpnLayerManager.h"
#include "trvEventList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTreeView;

namespace trw {
class TPngButton;
class TToggleButtonBar;
} // namespace trw

namespace gpn {

class TIdrisiMapLayer;
class TGeoPaneInfoQueryListControl;

struct TInfoQueryRowDataValue
{
    float Value = 0;
    trv::TColor32 Color = 0;
};

// One point's values by layer.
using TInfoQueryRowData = QHash<const TIdrisiMapLayer*, TInfoQueryRowDataValue>;
// The table by point.
using TInfoQueryData = QHash<const TInfoQueryPoint*, TInfoQueryRowData>;

// The rows on demand: the caption and, per layer column, "%.3f" or "-".
class TInfoQueryListModel : public QAbstractTableModel
{
public:
    explicit TInfoQueryListModel(TGeoPaneInfoQueryListControl* Control);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    // The row count or the columns changed.
    void Reset();
    // The values changed.
    void Refresh();

private:
    TGeoPaneInfoQueryListControl* FControl;
};

// Paints the point markers and the value swatches.
class TInfoQueryRowDelegate : public QStyledItemDelegate
{
public:
    explicit TInfoQueryRowDelegate(TGeoPaneInfoQueryListControl* Control);
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;

private:
    TGeoPaneInfoQueryListControl* FControl;
};

class TGeoPaneInfoQueryListControl : public QWidget
{
public:
    // The host registers the images "MapWindowFactory.AddLayer",
    // "MapWindowFactory.DeleteLayer", "MapWindowFactory.Edit",
    // "MapWindowFactory.Copy" and "MapWindowFactory.Tools.None" first.
    explicit TGeoPaneInfoQueryListControl(QWidget* Parent = nullptr);
    ~TGeoPaneInfoQueryListControl() override;

    // Only layers added to the manager afterwards become columns.
    void SetLayerManager(const ILayerManagerPtr& Manager);
    ILayerManagerPtr LayerManager() const { return FLayerManager; }
    // Only points added to the layer afterwards become rows.
    void SetIQPLayer(TInfoQueryPointLayer* Layer);
    TInfoQueryPointLayer* IQPLayer() const { return FIQPLayer.data(); }
    // Once: the "Cursor" row's point, at (0, 0) in opaque black.
    void AddCursorInfoQueryPoint();
    void SetCursorMapPt(const TMapPoint& MapPt, const IWorldSystemPtr& WS);

    // The commands of the buttons and the add menu.
    void AddPoint();
    void AddMultiplePoints();
    void DeleteSelected();
    void EditSelected();
    void CopyToClipboard();
    // The table as the clipboard gets it.
    QString TableText() const;

    const std::vector<TIdrisiMapLayer*>& DataLayers() const { return FDataLayers; }
    const std::vector<TInfoQueryPoint*>& DataPoints() const { return FDataPoints; }
    const TInfoQueryData& DataModel() const { return FDataModel; }
    bool IsCursorRow(int Row) const;
    QTreeView* PointListView() const { return FPointListView; }
    trw::TPngButton* AddButton() const { return FAddButton; }
    trw::TPngButton* DeleteButton() const { return FDeleteButton; }
    trw::TPngButton* EditButton() const { return FEditButton; }
    trw::TPngButton* CopyButton() const { return FCopyButton; }
    QMenu* AddMenu() const { return FAddMenu; }
    QAction* AddPointAction() const { return FAddPointAction; }
    QAction* AddMultipleAction() const { return FAddMultipleAction; }

private:
    void LayerAdded(TBaseMapLayer* Layer);
    void LayerRemoved(TBaseMapLayer* Layer);
    void LayerInvalidated(TBaseMapLayer* Layer);
    void PointAdded(TInfoQueryPoint* Point);
    void PointRemoved(TInfoQueryPoint* Point);
    void PopulateDataRows(const TInfoQueryPoint* Point);
    void RecomputeTable();
    std::vector<int> SelectedRows() const;
    // Adds a point to the query layer (whose added event makes the row).
    void AddQueryPoint(const TMapPoint& At, trv::TColor32 Color, const QString& Label);

    TInfoQueryData FDataModel;
    std::vector<TIdrisiMapLayer*> FDataLayers;
    std::vector<TInfoQueryPoint*> FDataPoints;
    QMenu* FAddMenu;
    QAction* FAddPointAction;
    QAction* FAddMultipleAction;
    trw::TPngButton* FAddButton;
    trw::TPngButton* FDeleteButton;
    trw::TPngButton* FEditButton;
    trw::TPngButton* FCopyButton;
    QTreeView* FPointListView;
    TInfoQueryListModel* FModel;
    trw::TToggleButtonBar* FButtonBar;
    QPointer<TInfoQueryPointLayer> FIQPLayer;
    ILayerManagerPtr FLayerManager;
    TMapPoint FCursorMapPt;
    IWorldSystemPtr FWorldSystem;
    std::unique_ptr<TInfoQueryPoint> FCursorInfoQueryPoint;
    trv::TEventSubscription FAddedToken;
    trv::TEventSubscription FRemovedToken;
    trv::TEventSubscription FInvalidatedToken;
    trv::TEventSubscription FPointAddedToken;
    trv::TEventSubscription FPointRemovedToken;
};

} // namespace gpn
