#pragma once

// Self-drawn chart controls: bar, scatter, line and function charts. Data are
// named series of points; axes, grid, key and titles follow the chart's
// display options (trvGraphOptions). A chart paints itself with PaintGraph on
// any painter, so it can be drawn into an image as well as on screen.

#include "trvColor.h"
#include "trvGraphOptions.h"
#include "trvType.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QTimer;

namespace trw {

class TDataPoint
{
public:
    TDataPoint(double x_In, double y_In, const QString& labelIn) : X(x_In), Y(y_In), PointLabel(labelIn) {}
    virtual ~TDataPoint() = default;

    double X;
    double Y;
    QString PointLabel;
};

// A named series of points; owns its points. Counts are plain ints: a series
// may hold any number of points.
class TSerrie
{
public:
    TSerrie(const QString& serrieLabelIn, trv::TColor color) : SerrieLabel(serrieLabelIn), LineColor(color) {}

    void AddPoint(float x, float y, const QString& labelIn = QString());
    int Count() const { return static_cast<int>(Points.size()); }
    const TDataPoint& Point(int Index) const { return *Points.at(static_cast<size_t>(Index)); }

    QString SerrieLabel;
    trv::TColor LineColor;
    bool SerriesOn = true;
    std::vector<std::unique_ptr<TDataPoint>> Points;
};

using TSerriesList = std::vector<std::unique_ptr<TSerrie>>;

// The frame, axes, y labels and key shared by all charts. Made to fill its
// parent's client area (SetAlignClient(false) lets the host place it).
class TAbstractGraph : public QWidget
{
public:
    ~TAbstractGraph() override;

    void DefineSerrie(const QString& label, trv::TColor colour);
    // Takes a filled series; widens equal ranges of the options over it.
    void AddSerrie(std::unique_ptr<TSerrie> serrie);
    void ClearSerries();
    const TSerriesList& Serries() const { return FSerries; }

    // The options in use: the chart's own ("DefaultDisplayOptions") or the
    // host's, which the chart does not own; nullptr means its own again.
    TGraphDisplayOptions* DisplayOptions() const;
    TGraphDisplayOptions* DefaultDisplayOptions() const { return fDefDisplayOptions.get(); }
    virtual void SetDisplayOptions(TGraphDisplayOptions* Value);
    // Repaints.
    virtual void Draw();
    // Nothing to edit here; kept for hosts that call it.
    void EditOptions() {}

    void SetAlignClient(bool Value);
    bool AlignClient() const { return FAlignClient; }

    // The plot rectangle and scales of the last paint.
    QRect PlotRect() const { return fPlotRect; }
    float XScale() const { return FXScale; }
    float YScale() const { return FYScale; }

    // Paints the whole chart over (0, 0, width, height) with Canvas.
    virtual void PaintGraph(QPainter& Canvas);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

protected:
    TAbstractGraph(QWidget* Parent, std::unique_ptr<TGraphDisplayOptions> Defaults);

    bool HasPoints() const;
    // The series of that label (exact); nullptr without series, and nullptr
    // after the "not found" warning when none has that label.
    TSerrie* FindSerrie(const QString& Label) const;
    // Steps shared by every chart: background, derived increments, plot
    // rectangle, titles, key and y axis. False when there is nothing to plot.
    bool PaintFrame(QPainter& Canvas);
    // Hooks for the bar chart's variations of the frame.
    virtual bool UsesXAxis() const { return true; }
    virtual void AdjustYRange() {}
    virtual bool YGridLineAt(int Index, int Count) const { return Index > 0 && Index < Count; }
    virtual QString YLabelText(float Value) const;
    virtual int WidestXLabel(const QFontMetrics& Metrics) const;

    // Text reading upwards with its lower-left corner at (x, y), on the
    // button-face colour.
    void VTextOut(QPainter& Canvas, int x, int y, const QString& Text) const;
    void DottedLine(QPainter& Canvas, int X1, int Y1, int X2, int Y2) const;
    int PixelX(double X) const;
    int PixelY(double Y) const;
    trv::TRect PlotTRect() const;

    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    QRect fPlotRect;
    float FXScale = 0;
    float FYScale = 0;
    bool fFirstDataPointAdded = false;
    TSerriesList FSerries;

private:
    std::unique_ptr<TGraphDisplayOptions> fDefDisplayOptions;
    QPointer<TGraphDisplayOptions> fDisplayOptions;
    bool FAlignClient = true;
};

class TBarGraph : public TAbstractGraph
{
public:
    explicit TBarGraph(QWidget* Parent = nullptr);

    // Appends a bar to the series of that label (exact); the first point sets
    // MaxY, later ones raise it. With no series nothing happens; with series
    // but none of that label the warning "Serries <label> was not found. Data
    // point add failed!" is shown.
    void AddPoint(const QString& serrieLabelIn, float y, const QString& barLabel_In);

    void PaintGraph(QPainter& Canvas) override;

protected:
    bool UsesXAxis() const override { return false; }
    void AdjustYRange() override;
    bool YGridLineAt(int Index, int Count) const override;
    QString YLabelText(float Value) const override;
};

using TNodeClickEvent = std::function<void(int x, int y, int serries, int index)>;
using TRegionSelectedEvent = std::function<void(const trv::TRect& region)>;

class TScatterGraph : public TAbstractGraph
{
public:
    explicit TScatterGraph(QWidget* Parent = nullptr);

    void AddPointToSerrie(const QString& serrieLabelIn, float x, float y);
    // Appends to the last series; EInvalidOperation without one.
    void AddPoint(float x, float y);
    // Gives scatterGraph the points with Left <= x <= Right of every series
    // that keeps at least two of them; true when it then has series.
    bool ZoomIn(const trv::TRect& zoomRect, TScatterGraph& scatterGraph) const;

    void PaintGraph(QPainter& Canvas) override;

    // The pop-up that shows a clicked node's value (for hosts and tests).
    QLabel* ValuePopup() const { return FPopup; }

    TNodeClickEvent OnNodeClick;
    TRegionSelectedEvent OnRegionSelect;

protected:
    TScatterGraph(QWidget* Parent, std::unique_ptr<TGraphDisplayOptions> Defaults);
    void PaintScatter(QPainter& Canvas);
    // The points of a series that are drawn: from the first at or beyond
    // MinX, without those beyond MaxX.
    std::vector<const TDataPoint*> VisiblePoints(const TSerrie& Serrie) const;

    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void WidenRanges(float x, float y, bool First);
    void DrawNode(QPainter& Canvas, int X, int Y, TNodeShape Shape, const QColor& Colour) const;

    QLabel* FPopup = nullptr;
    QTimer* FPopupTimer = nullptr;
    bool FDragging = false;
    QPoint FDragStart;
    QRect FDragRect;
};

class TLineGraph : public TScatterGraph
{
public:
    explicit TLineGraph(QWidget* Parent = nullptr);
    void PaintGraph(QPainter& Canvas) override;
};

using TUserPlotFunc = std::function<float(float x)>;
using TYAxisFunc = std::function<float(float r)>;

class TFuncGraph : public TScatterGraph
{
public:
    explicit TFuncGraph(QWidget* Parent = nullptr);

    // Rounds the ranges and widens each by a quarter.
    void MinMaxScaleCal();
    void PaintGraph(QPainter& Canvas) override;

    TUserPlotFunc OnUserFunc;
    TUserPlotFunc OnUserFunc_2;
    TYAxisFunc OnYAxisFunc;
    QString Title_UserFunc;
    QString Title_UserFunc2;

private:
    void PlotFunction(QPainter& Canvas, const TUserPlotFunc& Func, const QColor& Colour) const;
};

} // namespace trw
