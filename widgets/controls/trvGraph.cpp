/*
 * Draws bar, scatter, line and function charts from named series of points and turns mouse actions
 * into node clicks and region selections. Adding points stretches the ranges kept in the display
 * options. A paint event runs the virtual PaintGraph, where PaintFrame settles ranges and
 * increments, writes them back to the options, and sets the plot rectangle and vertical scale; the
 * chart kinds then place their data through PixelX and PixelY. The scatter mouse handlers reuse
 * the scales of the last paint, so they report nodes and regions only after one. An options object
 * shared by two charts is changed by the painting of either.
 */
#include "trvGraph.h"

#include "trvAppExceptionHandler.h"
#include "trvGraphicPrims.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwFixedText.h"
#include "trwPaintHelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace trw {

using trv::TColor;

namespace {

QColor ButtonFace()
{
    return VclToQColor(trv::clBtnFace);
}

// Cuts toward zero, so 12.9 gives 12 and -12.9 gives -12. Pixel offsets on both axes go through
// it, which keeps ticks, grid lines and data points on the same rounding.
int Trunc(double Value)
{
    return static_cast<int>(std::trunc(Value));
}

int TextHeight(const QFontMetrics& Metrics)
{
    return Metrics.height();
}

// Derives the missing increment or label count of one axis and writes the
// range's end back: the increment from the count, the count from the
// increment, ten labels when neither is given. The end is written whenever
// there is a count, also one derived here: the next paint takes the count as
// given and writes the end, which must then be the same.
void DeriveAxis(float& Min, float& Max, float& Inc, uint8_t& Count)
{
    if (Inc == 0 && Count == 0)
        Count = 10;
    // Count is not zero here: if both values were missing it has just become 10. A range of 0 to
    // 20 with neither given gets an increment of 2.
    if (Inc == 0)
        Inc = (Max - Min) / Count;
    // Rounded up so that the labels reach past the data: 0 to 10 with an increment of 3 gives 4
    // labels and an end of 12. The clamp keeps the result within the eight bits of Count, and the
    // test on Inc avoids a division by zero.
    if (Count == 0 && Inc != 0)
        Count = static_cast<uint8_t>(std::clamp(std::ceil((Max - Min) / Inc), 0.0f, 255.0f));
    // With both values given, the old end is replaced: Min 0, increment 5 and count 4 end at 20
    // whatever Max held before.
    if (Count != 0)
        Max = Count * Inc + Min;
}

// Gives a range without extent a width of 2, so 5 to 5 becomes 4 to 6; ranges that already differ
// stay as they are. Callers use it before they divide by Max - Min.
void WidenEqual(float& Min, float& Max)
{
    if (Min == Max) {
        Min -= 1;
        Max += 1;
    }
}

void ShowSerrieNotFound(const QString& Label)
{
    trv::TMsgBox::Show(QStringLiteral("Serries ") + Label +
                           QStringLiteral(" was not found. Data point add failed!"),
                       QStringLiteral("Warning"), trv::MB_OK | trv::MB_ICONWARNING, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// TSerrie

void TSerrie::AddPoint(float x, float y, const QString& labelIn)
{
    Points.push_back(std::make_unique<TDataPoint>(x, y, labelIn));
}

// ---------------------------------------------------------------------------
// TAbstractGraph

TAbstractGraph::TAbstractGraph(QWidget* Parent, std::unique_ptr<TGraphDisplayOptions> Defaults)
    : QWidget(Parent), fDefDisplayOptions(std::move(Defaults))
{
    fDefDisplayOptions->setObjectName(QStringLiteral("DefaultDisplayOptions"));
    // Starts the chart filling its parent at once; a host that wants to place it calls
    // SetAlignClient(false) afterwards.
    SetAlignClient(true);
}

TAbstractGraph::~TAbstractGraph() = default;

// Without a parent only the flag is stored. The geometry is set here as well as in eventFilter,
// because the filter only reacts to later resizes of the parent.
void TAbstractGraph::SetAlignClient(bool Value)
{
    FAlignClient = Value;
    if (QWidget* Host = parentWidget()) {
        Host->removeEventFilter(this);
        if (Value) {
            Host->installEventFilter(this);
            setGeometry(Host->rect());
        }
    }
}

// Follows the parent's size while alignment is on. The event is passed on to QWidget::eventFilter
// rather than swallowed, so the parent still handles its own resize.
bool TAbstractGraph::eventFilter(QObject* Watched, QEvent* Event)
{
    if (FAlignClient && Watched == parentWidget() && Event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(Watched, Event);
}

// fDisplayOptions is a QPointer and turns null when the host destroys its options object, so the
// chart then falls back to its own options by itself. Callers fetch the pointer anew for each
// operation and don't keep it.
TGraphDisplayOptions* TAbstractGraph::DisplayOptions() const
{
    return fDisplayOptions ? fDisplayOptions.data() : fDefDisplayOptions.get();
}

void TAbstractGraph::SetDisplayOptions(TGraphDisplayOptions* Value)
{
    fDisplayOptions = Value;
    Draw();
}

// update() only schedules a paint, and Qt merges several requests into one. The derived ranges and
// scales are therefore not yet renewed when this returns.
void TAbstractGraph::Draw()
{
    update();
}

void TAbstractGraph::DefineSerrie(const QString& label, TColor colour)
{
    FSerries.push_back(std::make_unique<TSerrie>(label, colour));
}

// Takes ownership of a filled series and fits the options to it, but only on an axis whose two
// ends are equal; a range the host has set with different ends is kept. A null series throws
// before anything is changed.
void TAbstractGraph::AddSerrie(std::unique_ptr<TSerrie> serrie)
{
    if (!serrie)
        throw trv::EArgumentNilException(QStringLiteral("serrie"));
    TGraphDisplayOptions& Options = *DisplayOptions();
    const bool Only = FSerries.empty();
    if (serrie->Count() > 0) {
        const TDataPoint& First = serrie->Point(0);
        // Both tests are made before the loop, because its first widening makes the ends differ
        // and would stop the fitting too early.
        const bool WidenY = Options.MinY == Options.MaxY;
        const bool WidenX = Options.MinX == Options.MaxX;
        // The first series starts the range at its own first point, so the old value doesn't
        // count: Y values 5, 9, 3 over an old range of 0 to 0 give 3 to 9. For a later series the
        // old value stays in, and the same points give 0 to 9.
        if (WidenY && Only)
            Options.MinY = Options.MaxY = static_cast<float>(First.Y);
        if (WidenX && Only)
            Options.MinX = Options.MaxX = static_cast<float>(First.X);
        for (const auto& Point : serrie->Points) {
            if (WidenY) {
                Options.MinY = std::min(Options.MinY, static_cast<float>(Point->Y));
                Options.MaxY = std::max(Options.MaxY, static_cast<float>(Point->Y));
            }
            if (WidenX) {
                Options.MinX = std::min(Options.MinX, static_cast<float>(Point->X));
                Options.MaxX = std::max(Options.MaxX, static_cast<float>(Point->X));
            }
        }
    }
    FSerries.push_back(std::move(serrie));
}

// Resets the flag so that the next point added by label starts the ranges afresh. The ranges in
// the options stay as they are, and no repaint is requested.
void TAbstractGraph::ClearSerries()
{
    FSerries.clear();
    fFirstDataPointAdded = false;
}

// Labels need not be unique: DefineSerrie and AddSerrie don't check them, and the first series
// with the label is the one returned.
TSerrie* TAbstractGraph::FindSerrie(const QString& Label) const
{
    if (FSerries.empty())
        return nullptr;
    const auto Found = std::find_if(FSerries.begin(), FSerries.end(),
                                    [&](const auto& S) { return S->SerrieLabel == Label; });
    if (Found == FSerries.end()) {
        ShowSerrieNotFound(Label);
        return nullptr;
    }
    return Found->get();
}

// Counts the points of hidden series too, so a chart with all its series switched off still gets
// its axes.
bool TAbstractGraph::HasPoints() const
{
    return std::any_of(FSerries.begin(), FSerries.end(), [](const auto& S) { return S->Count() > 0; });
}

// Maps a value to a column with the plot rectangle and scale of the last paint. With a left edge
// at 60, MinX 0 and a scale of 2.5, X = 3 lands on 60 + Trunc(7.5) = 67.
int TAbstractGraph::PixelX(double X) const
{
    return fPlotRect.left() + Trunc((X - DisplayOptions()->MinX) * FXScale);
}

// Screen rows grow downwards, so the offset is taken from the bottom: bottom 300, MinY 10 and a
// scale of 4 put Y = 25 on row 240.
int TAbstractGraph::PixelY(double Y) const
{
    return fPlotRect.bottom() - Trunc((Y - DisplayOptions()->MinY) * FYScale);
}

// QRect's right() and bottom() are the last pixels inside the rectangle, so the result holds
// inclusive corners.
trv::TRect TAbstractGraph::PlotTRect() const
{
    return trv::TRect{fPlotRect.left(), fPlotRect.top(), fPlotRect.right(), fPlotRect.bottom()};
}

QString TAbstractGraph::YLabelText(float Value) const
{
    return FixedText(Value, DisplayOptions()->YAxisDPS);
}

// PaintFrame reserves this width as height below the plot, since labels there can stand upright.
// Both the X number and the point's own label are measured, because the bar chart writes the
// latter and the scatter chart the former.
int TAbstractGraph::WidestXLabel(const QFontMetrics& Metrics) const
{
    const int Decimals = DisplayOptions()->XAxisDPS;
    int Widest = 0;
    for (const auto& Serrie : FSerries)
        for (const auto& Point : Serrie->Points)
            Widest = std::max({Widest, Metrics.horizontalAdvance(FixedText(Point->X, Decimals)),
                               Metrics.horizontalAdvance(Point->PointLabel)});
    return Widest;
}

void TAbstractGraph::VTextOut(QPainter& Canvas, int x, int y, const QString& Text) const
{
    Canvas.setPen(Qt::black);
    DrawUpwardText(Canvas, x, y, Text, ButtonFace());
}

// Saves and restores the painter, so callers keep their own pen across grid lines.
void TAbstractGraph::DottedLine(QPainter& Canvas, int X1, int Y1, int X2, int Y2) const
{
    Canvas.save();
    Canvas.setPen(QPen(VclToQColor(trv::clBtnShadow), 1, Qt::DotLine));
    Canvas.drawLine(X1, Y1, X2, Y2);
    Canvas.restore();
}

// The order of steps matters: ranges must be final before labels are measured, and labels must be
// measured before the plot rectangle is fixed. The background and outer border come first, so a
// chart without points still shows an empty box.
bool TAbstractGraph::PaintFrame(QPainter& Canvas)
{
    TGraphDisplayOptions& Options = *DisplayOptions();
    const int W = width();
    const int H = height();
    Canvas.setFont(font());
    Canvas.fillRect(0, 0, W, H, ButtonFace());
    Canvas.setPen(Qt::black);
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(0, 0, W - 1, H - 1);
    if (!HasPoints())
        return false;

    // Equal ends would give a zero increment and no labels: widen first.
    WidenEqual(Options.MinY, Options.MaxY);
    if (UsesXAxis()) {
        WidenEqual(Options.MinX, Options.MaxX);
        DeriveAxis(Options.MinX, Options.MaxX, Options.XAxisInc, Options.XAxisNumLabels);
    }
    // Has to stand between the widening and DeriveAxis: the bar chart's version may choose the
    // increment and clear the label count, and relies on DeriveAxis to count again.
    AdjustYRange();
    DeriveAxis(Options.MinY, Options.MaxY, Options.YAxisInc, Options.YAxisNumLabels);

    const QFontMetrics Metrics(font());
    const int Th = TextHeight(Metrics);
    int KeyWidth = 0;
    for (const auto& Serrie : FSerries)
        KeyWidth = std::max(KeyWidth, Metrics.horizontalAdvance(Serrie->SerrieLabel));

    int Left = Th + 40;
    const int Top = Th + 40;
    // A right-hand title needs a strip of one text height plus margins; otherwise 20 pixels are
    // left free. With a key and no such title the plot ends at W - KeyWidth - 40, five pixels
    // short of the key box.
    int Right = Options.YAxisTitleRight.isEmpty() ? W - 20 : W - Th - 30;
    if (Options.DrawKey)
        Right -= KeyWidth + 20;
    // Leaves room below for upright x labels and the x title. With H 400, text height 16 and a
    // widest label of 30, Top is 56 and Bottom is 400 - 56 - 30 - 16 - 5 = 293.
    const int Bottom = H - Top - WidestXLabel(Metrics) - Th - 5;

    // The steps since the first widening can rewrite both ends, so they are compared once more
    // before their difference becomes a divisor.
    WidenEqual(Options.MinY, Options.MaxY);
    FYScale = static_cast<float>(Bottom - Top) / (Options.MaxY - Options.MinY);
    // Of the y labels only those of the two ends are measured; the left edge moves right by the
    // wider one, so that the numbers fit between the title and the axis.
    Left += std::max(Metrics.horizontalAdvance(YLabelText(Options.MaxY)),
                     Metrics.horizontalAdvance(YLabelText(Options.MinY)));
    fPlotRect = QRect(QPoint(Left, Top), QPoint(Right, Bottom));
    Canvas.setPen(Qt::black);
    Canvas.drawRect(fPlotRect);

    // Titles.
    if (!Options.YAxisTitle.isEmpty())
        VTextOut(Canvas, 5, H / 2 + Metrics.horizontalAdvance(Options.YAxisTitle) / 2, Options.YAxisTitle);
    Canvas.setPen(Qt::black);
    if (!Options.XAxisTitle.isEmpty())
        Canvas.drawText(Left + (Right - Left - Metrics.horizontalAdvance(Options.XAxisTitle)) / 2,
                        H - 18 + Metrics.ascent(), Options.XAxisTitle);
    if (!Options.Title.isEmpty())
        Canvas.drawText((W - Metrics.horizontalAdvance(Options.Title)) / 2, 5 + Metrics.ascent(),
                        Options.Title);

    // Key.
    if (Options.DrawKey) {
        const int RowHeight = Th;
        const QRect Box(W - KeyWidth - 35, Top, KeyWidth + 30,
                        RowHeight * static_cast<int>(FSerries.size()) + 7);
        Canvas.setPen(Qt::black);
        Canvas.setBrush(ButtonFace());
        Canvas.drawRect(Box);
        Canvas.setBrush(Qt::NoBrush);
        int Row = 0;
        for (const auto& Serrie : FSerries) {
            // Row advances only for shown series, so a hidden one leaves no gap between the
            // entries.
            if (!Serrie->SerriesOn)
                continue;
            const int RowTop = Box.top() + Row * RowHeight;
            const int LineY = RowTop + RowHeight / 2 + 3;
            Canvas.setPen(QPen(VclToQColor(Serrie->LineColor), 1));
            Canvas.drawLine(Box.left() + 2, LineY, Box.left() + 13, LineY);
            Canvas.setPen(Qt::black);
            Canvas.drawText(Box.left() + 16, RowTop + 3 + Metrics.ascent(), Serrie->SerrieLabel);
            ++Row;
        }
    }

    // Y axis labels, ticks and grid.
    const int Count = Options.YAxisNumLabels;
    // Count is the number of steps, so Count + 1 labels are drawn, the first at MinY and the last
    // at MaxY. Y comes from the same truncated product that PixelY uses, which puts the ticks
    // level with data of equal value.
    for (int i = 0; i <= Count; ++i) {
        const float Value = i * Options.YAxisInc + Options.MinY;
        const int Y = Bottom - Trunc(i * Options.YAxisInc * FYScale);
        const QString Text = YLabelText(Value);
        Canvas.setPen(Qt::black);
        Canvas.drawLine(Left - 4, Y, Left, Y);
        Canvas.drawText(Left - 5 - Metrics.horizontalAdvance(Text), Y - Th / 2 + Metrics.ascent(), Text);
        if (Options.DrawGrid && YGridLineAt(i, Count))
            DottedLine(Canvas, Left + 1, Y, Right - 1, Y);
    }
    return true;
}

void TAbstractGraph::PaintGraph(QPainter& Canvas)
{
    PaintFrame(Canvas);
}

// PaintGraph is virtual, so this one handler serves all chart kinds. The painter lives only inside
// the lambda and is closed before the event ends.
void TAbstractGraph::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        PaintGraph(Canvas);
    });
}

// A click counts on release and only inside the chart, so moving off before letting go cancels it.
// An empty handler is tested for first, since calling an empty std::function throws.
void TAbstractGraph::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
        trv::GuardHandler(this, [this] { OnClick(); });
}

void TAbstractGraph::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDblClick)
        trv::GuardHandler(this, [this] { OnDblClick(); });
}

// ---------------------------------------------------------------------------
// TBarGraph

TBarGraph::TBarGraph(QWidget* Parent) : TAbstractGraph(Parent, std::make_unique<TBarGraphDisplayOptions>()) {}

// Bars are placed by their index, so X is stored as 0. Only MaxY follows the data; MinY stays as
// the options have it, also for negative bars. No repaint is requested.
void TBarGraph::AddPoint(const QString& serrieLabelIn, float y, const QString& barLabel_In)
{
    TSerrie* Found = FindSerrie(serrieLabelIn);
    if (!Found)
        return;
    Found->AddPoint(0, y, barLabel_In);
    TGraphDisplayOptions& Options = *DisplayOptions();
    if (!fFirstDataPointAdded || y > Options.MaxY)
        Options.MaxY = y;
    fFirstDataPointAdded = true;
}

void TBarGraph::AdjustYRange()
{
    // Below zero the axis ends on whole multiples of the increment, so that
    // zero falls on a label.
    TGraphDisplayOptions& Options = *DisplayOptions();
    if (Options.MinY >= 0)
        return;
    if (Options.YAxisInc == 0) {
        // An increment derived from the range is made whole, and the label
        // count follows it over the adjusted range: the axis still reaches
        // the tallest bar, and the next paint, which takes the written-back
        // increment as given, finds the range on its multiples already.
        const int Count = Options.YAxisNumLabels != 0 ? Options.YAxisNumLabels : 10;
        const float Derived = (Options.MaxY - Options.MinY) / Count;
        // With a derived step below 1, a whole increment would be coarser than the requested
        // labels; the range is left alone and DeriveAxis computes the fractional step.
        if (Derived < 1)
            return;
        // Example: MinY -7, MaxY 25 and 10 labels derive 3.2, which becomes 4. The ends move to -8
        // and 28, and DeriveAxis then counts 36 / 4 = 9 labels. If the count of 10 were kept, it
        // would push MaxY to 32.
        Options.YAxisInc = std::ceil(Derived);
        Options.YAxisNumLabels = 0;
    }
    const float Step = std::trunc(Options.YAxisInc);
    // A given increment below 1 truncates to 0 and would be a zero divisor in the fmod and the
    // divisions below.
    if (Step <= 0)
        return;
    // floor moves the lower end away from zero and ceil below does the same for the upper one, so
    // the adjustment never cuts data off: with a step of 4, -7 becomes -8 and 25 becomes 28.
    if (std::fmod(Options.MinY, Step) != 0)
        Options.MinY = std::floor(Options.MinY / Step) * Step;
    if (Options.MaxY > 0 && std::fmod(Options.MaxY, Step) != 0)
        Options.MaxY = std::ceil(Options.MaxY / Step) * Step;
}

// Unlike the base rule this includes the line at the last index, so the bar chart has a grid line
// at MaxY too.
bool TBarGraph::YGridLineAt(int Index, int) const
{
    return Index > 0;
}

QString TBarGraph::YLabelText(float Value) const
{
    // Whole numbers: the value brought to the nearest multiple of the
    // increment (halves to even), which hides float steps like 9.9999.
    const float Inc = DisplayOptions()->YAxisInc;
    double Rounded = Value;
    // With an increment of 5, 9.9999 is brought to 2 * 5 = 10. The test keeps an increment of zero
    // from becoming a divisor.
    if (Inc > 0)
        Rounded = std::nearbyint(Value / Inc) * Inc;
    return trv::IntToStr(static_cast<int64_t>(std::nearbyint(Rounded)));
}

// Places the bars in groups: group p holds point p of each series side by side, and a series with
// fewer points leaves its place empty. PaintFrame returns true only when some series has a point,
// so neither Largest nor SeriesCount is zero in the division.
void TBarGraph::PaintGraph(QPainter& Canvas)
{
    if (!PaintFrame(Canvas))
        return;
    const TGraphDisplayOptions& Options = *DisplayOptions();
    const QFontMetrics Metrics(font());
    int Largest = 0;
    for (const auto& Serrie : FSerries)
        Largest = std::max(Largest, Serrie->Count());
    const int SeriesCount = static_cast<int>(FSerries.size());
    const int BarWidth =
        Trunc(static_cast<double>(fPlotRect.right() - fPlotRect.left()) / Largest / SeriesCount);
    // With StartZero and a negative MinY the bars grow from the zero line, otherwise from the
    // bottom of the plot.
    const int Base = Options.StartZero && Options.MinY < 0 ? PixelY(0) : fPlotRect.bottom();
    for (int s = 0; s < SeriesCount; ++s) {
        const TSerrie& Serrie = *FSerries[static_cast<size_t>(s)];
        for (int p = 0; p < Serrie.Count(); ++p) {
            // With a plot 600 wide, two series and at most three points, a bar is 600 / 3 / 2 =
            // 100 wide; the third point of the second series starts at 100 + 2 * 2 * 100 = 500
            // from the left.
            const int X = fPlotRect.left() + s * BarWidth + p * SeriesCount * BarWidth;
            const int Top = PixelY(Serrie.Point(p).Y);
            // A value below Base has its Top further down the screen, so min and max put the
            // corners in order. The insets of 1 and 2 pixels leave a gap between neighbouring
            // bars.
            const QRect Bar(QPoint(X + 1, std::min(Top, Base)),
                            QPoint(X + BarWidth - 2, std::max(Top, Base)));
            Canvas.setPen(Qt::blue);
            Canvas.setBrush(QColor(123, 123, 255));
            Canvas.drawRect(Bar);
            Canvas.setBrush(Qt::NoBrush);
            const QString& Label = Serrie.Point(p).PointLabel;
            if (!Label.isEmpty()) {
                Canvas.setPen(Qt::black);
                // The text reads upwards from its lower end, so adding its width places its upper
                // end 3 pixels below Base.
                VTextOut(Canvas, X + BarWidth / 2 - Metrics.height() / 2,
                         Base + 3 + Metrics.horizontalAdvance(Label), Label);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// TScatterGraph

TScatterGraph::TScatterGraph(QWidget* Parent)
    : TScatterGraph(Parent, std::make_unique<TScatterGraphDisplayOptions>())
{}

TScatterGraph::TScatterGraph(QWidget* Parent, std::unique_ptr<TGraphDisplayOptions> Defaults)
    : TAbstractGraph(Parent, std::move(Defaults))
{
    // The label and the timer are children of the chart, so Qt deletes them with it and the raw
    // pointers need no cleanup.
    FPopup = new QLabel(this);
    FPopup->setFrameShape(QFrame::Box);
    FPopup->setAutoFillBackground(true);
    QPalette Palette = FPopup->palette();
    Palette.setColor(QPalette::Window, Qt::yellow);
    FPopup->setPalette(Palette);
    FPopup->hide();
    FPopupTimer = new QTimer(this);
    // Starting a running timer restarts it, so the pop-up stays for three seconds after the latest
    // node click.
    FPopupTimer->setSingleShot(true);
    FPopupTimer->setInterval(3000);
    connect(FPopupTimer, &QTimer::timeout, FPopup, &QWidget::hide);
}

// The first point sets both ends of each axis to itself, discarding the old range; PaintFrame
// later widens the equal ends. Further points move one end at most, which relies on Min not being
// above Max.
void TScatterGraph::WidenRanges(float x, float y, bool First)
{
    TGraphDisplayOptions& Options = *DisplayOptions();
    if (First) {
        Options.MinX = Options.MaxX = x;
        Options.MinY = Options.MaxY = y;
    } else {
        if (x < Options.MinX)
            Options.MinX = x;
        else if (x > Options.MaxX)
            Options.MaxX = x;
        if (y < Options.MinY)
            Options.MinY = y;
        else if (y > Options.MaxY)
            Options.MaxY = y;
    }
    // The old scales no longer match the changed ranges. Zero marks them as invalid: node hits and
    // region selection are skipped until the next paint computes new ones.
    FXScale = 0;
    FYScale = 0;
}

void TScatterGraph::AddPointToSerrie(const QString& serrieLabelIn, float x, float y)
{
    TSerrie* Found = FindSerrie(serrieLabelIn);
    if (!Found)
        return;
    Found->AddPoint(x, y);
    WidenRanges(x, y, !fFirstDataPointAdded);
    fFirstDataPointAdded = true;
}

void TScatterGraph::AddPoint(float x, float y)
{
    if (FSerries.empty())
        throw trv::EInvalidOperation(
            QStringLiteral("A point needs a series to go to: define a series first"));
    // The point is appended before the test below, so a count of 1 means it is the first. The
    // ranges restart only for the first point of a sole series; other points widen what is there.
    FSerries.back()->AddPoint(x, y);
    const bool First = FSerries.size() == 1 && FSerries.back()->Count() == 1;
    WidenRanges(x, y, First);
    fFirstDataPointAdded = true;
}

// The points are copied, so each chart owns its own. Ranges are not handed over: AddSerrie fits
// the target's axes where their ends are equal. Top and Bottom of zoomRect are not used, so points
// of any height pass.
bool TScatterGraph::ZoomIn(const trv::TRect& zoomRect, TScatterGraph& scatterGraph) const
{
    const TGraphDisplayOptions& Mine = *DisplayOptions();
    TGraphDisplayOptions& Theirs = *scatterGraph.DisplayOptions();
    Theirs.XAxisDPS = Mine.XAxisDPS;
    Theirs.DrawKey = Mine.DrawKey;
    Theirs.DrawNodes = Mine.DrawNodes;
    Theirs.DrawGrid = Mine.DrawGrid;
    for (const auto& Serrie : FSerries) {
        auto Zoomed = std::make_unique<TSerrie>(Serrie->SerrieLabel, Serrie->LineColor);
        for (const auto& Point : Serrie->Points)
            if (Point->X >= zoomRect.Left && Point->X <= zoomRect.Right)
                Zoomed->Points.push_back(std::make_unique<TDataPoint>(Point->X, Point->Y, Point->PointLabel));
        if (Zoomed->Count() >= 2)
            scatterGraph.AddSerrie(std::move(Zoomed));
    }
    return !scatterGraph.Serries().empty();
}

// Relies on points stored with ascending X, because after the first hit MinX is not tested again.
// For X values 1, 3, 5, 9 and a range of 2 to 6 it returns 3 and 5. The pointers refer to points
// owned by the series and hold only while those exist.
std::vector<const TDataPoint*> TScatterGraph::VisiblePoints(const TSerrie& Serrie) const
{
    const TGraphDisplayOptions& Options = *DisplayOptions();
    std::vector<const TDataPoint*> Result;
    auto It = std::find_if(Serrie.Points.begin(), Serrie.Points.end(),
                           [&](const auto& P) { return P->X >= Options.MinX; });
    for (; It != Serrie.Points.end(); ++It)
        if ((*It)->X <= Options.MaxX)
            Result.push_back(It->get());
    return Result;
}

void TScatterGraph::DrawNode(QPainter& Canvas, int X, int Y, TNodeShape Shape, const QColor& Colour) const
{
    const QRect Box(X - 4, Y - 4, 8, 8);
    Canvas.setPen(Qt::white);
    Canvas.setBrush(Colour);
    switch (Shape) {
    case nsSquare:
        Canvas.drawRect(Box);
        break;
    case nsCircle:
        Canvas.drawEllipse(Box);
        break;
    case nsTriangle:
        Canvas.drawPolygon(QPolygon({QPoint(X, Y - 4), QPoint(X + 4, Y + 4), QPoint(X - 4, Y + 4)}));
        break;
    case nsDiamond:
        Canvas.drawPolygon(
            QPolygon({QPoint(X, Y - 4), QPoint(X + 4, Y), QPoint(X, Y + 4), QPoint(X - 4, Y)}));
        break;
    case nsCross:
        // Lines have no fill, so the cross needs the series colour in the pen; the filled shapes
        // use the white pen as their outline.
        Canvas.setPen(QPen(Colour, 1));
        Canvas.drawLine(X - 4, Y - 4, X + 4, Y + 4);
        Canvas.drawLine(X - 4, Y + 4, X + 4, Y - 4);
        break;
    case nsVary:
        break;
    }
    // Later rectangles, such as the drag frame, would otherwise be filled with the colour of the
    // last node.
    Canvas.setBrush(Qt::NoBrush);
}

void TScatterGraph::PaintScatter(QPainter& Canvas)
{
    if (!PaintFrame(Canvas))
        return;
    const TGraphDisplayOptions& Options = *DisplayOptions();
    const QFontMetrics Metrics(font());
    const int Left = fPlotRect.left();
    const int Bottom = fPlotRect.bottom();
    // Can only be computed now, since PaintFrame has just fixed the plot rectangle and possibly
    // moved MaxX. PixelX depends on it, so no node may be placed earlier.
    FXScale = static_cast<float>(fPlotRect.right() - Left) / (Options.MaxX - Options.MinX);

    const int Count = Options.XAxisNumLabels;
    for (int i = 0; i <= Count; ++i) {
        const int X = Left + Trunc(i * Options.XAxisInc * FXScale);
        const QString Text = FixedText(i * Options.XAxisInc + Options.MinX, Options.XAxisDPS);
        const int Tw = Metrics.horizontalAdvance(Text);
        Canvas.setPen(Qt::black);
        Canvas.drawLine(X, Bottom, X, Bottom + 4);
        if (Options.XAxisLabelOrientation == Horizontal)
            Canvas.drawText(X - Tw / 2, Bottom + 5 + Metrics.ascent(), Text);
        else
            VTextOut(Canvas, X - Metrics.height() / 2, Bottom + 5 + Tw, Text);
        // The first and last labels lie on the plot's own edges and get no grid line.
        if (Options.DrawGrid && i > 0 && i < Count)
            DottedLine(Canvas, X, fPlotRect.top() + 1, X, Bottom - 1);
    }

    if (Options.DrawNodes) {
        int ShapeIndex = 0;
        for (const auto& Serrie : FSerries) {
            if (!Serrie->SerriesOn)
                continue;
            TNodeShape Shape = Options.NodeShape;
            if (Shape == nsVary) {
                // Each shown series takes the next shape; the sixth gets none.
                Shape = static_cast<TNodeShape>(ShapeIndex % (nsVary + 1));
                ++ShapeIndex;
            }
            const QColor Colour = VclToQColor(Serrie->LineColor);
            for (const TDataPoint* Point : VisiblePoints(*Serrie))
                DrawNode(Canvas, PixelX(Point->X), PixelY(Point->Y), Shape, Colour);
        }
    }

    // Drawn after the nodes so that the selection frame stays visible over them.
    if (!FDragRect.isNull()) {
        Canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(FDragRect);
    }
}

void TScatterGraph::PaintGraph(QPainter& Canvas)
{
    PaintScatter(Canvas);
}

void TScatterGraph::mousePressEvent(QMouseEvent* Event)
{
    const QPoint Pos = Event->position().toPoint();
    trv::GuardHandler(this, [&] {
        const TGraphDisplayOptions& Options = *DisplayOptions();
        // A zero scale means there has been no paint since the ranges changed, so pixels can't be
        // matched to points.
        if (FXScale != 0 && FYScale != 0) {
            for (size_t s = 0; s < FSerries.size(); ++s) {
                const TSerrie& Serrie = *FSerries[s];
                for (int p = 0; p < Serrie.Count(); ++p) {
                    const TDataPoint& Point = Serrie.Point(p);
                    // The hit area reaches from 5 pixels before the node to 4 after it, slightly
                    // larger than the drawn shape. The search doesn't stop at a hit: overlapping
                    // nodes are each reported, and the pop-up ends with the text of the last one.
                    const QRect Hit(PixelX(Point.X) - 5, PixelY(Point.Y) - 5, 10, 10);
                    if (!Hit.contains(Pos))
                        continue;
                    if (OnNodeClick)
                        OnNodeClick(Pos.x(), Pos.y(), static_cast<int>(s), p);
                    if (Options.AutoPopup) {
                        FPopup->setText(FixedText(Point.X, Options.XAxisDPS) + QLatin1Char(',') +
                                        FixedText(Point.Y, Options.YAxisDPS));
                        // The label must take the size of its new text before its width is read.
                        // In a chart 400 wide, a click at 380 with a pop-up of 60 moves it to 320,
                        // so it ends at the pointer instead of crossing the edge.
                        FPopup->adjustSize();
                        int X = Pos.x();
                        if (X + FPopup->width() > width())
                            X -= FPopup->width();
                        FPopup->move(X, Pos.y());
                        FPopup->show();
                        FPopup->raise();
                        FPopupTimer->start();
                    }
                }
            }
        }
    });
    // A drag begins on each press, also on a node; whether it becomes a selection is decided by
    // the movement that follows.
    FDragging = true;
    FDragStart = Pos;
    FDragRect = QRect();
}

void TScatterGraph::mouseMoveEvent(QMouseEvent* Event)
{
    if (!FDragging)
        return;
    const QPoint Pos = Event->position().toPoint();
    // A frame needs extent in both directions, so a plain click or a straight horizontal or
    // vertical move selects nothing. normalized() allows drags up or to the left.
    if (Pos.x() != FDragStart.x() && Pos.y() != FDragStart.y()) {
        FDragRect = QRect(FDragStart, Pos).normalized();
        update();
    }
}

void TScatterGraph::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint Pos = Event->position().toPoint();
    // Read before the drag state is cleared below. The region itself is computed from FDragStart
    // and Pos, so FDragRect can be emptied first.
    const bool HadRect = FDragging && !FDragRect.isNull();
    FDragging = false;
    if (HadRect) {
        FDragRect = QRect();
        update();
        if (OnRegionSelect && FXScale != 0 && FYScale != 0)
            trv::GuardHandler(this, [&] {
                const TGraphDisplayOptions& Options = *DisplayOptions();
                const int PlotLeft = fPlotRect.left();
                const int PlotTop = fPlotRect.top();
                trv::TRect Region;
                // Turns pixels back into values, the reverse of PixelX. With the plot at 60, a
                // scale of 20 and MinX 0, a drag from 95 to 187 covers 1.75 to 6.35 and is
                // reported as 1 to 7.
                Region.Left = Trunc((FDragStart.x() - PlotLeft) / FXScale + Options.MinX);
                Region.Right = static_cast<int>(std::ceil((Pos.x() - PlotLeft) / FXScale + Options.MinX));
                Region.Top = static_cast<int>(std::ceil(Options.MaxY - (FDragStart.y() - PlotTop) / FYScale));
                Region.Bottom = Trunc(Options.MaxY - (Pos.y() - PlotTop) / FYScale);
                if (Region.Left > Region.Right)
                    std::swap(Region.Left, Region.Right);
                // Values fall as rows grow, so a downward drag first gives, say, Top 90 and Bottom
                // 49. After the swap Top holds the smaller value, which is the order handlers
                // receive.
                if (Region.Top > Region.Bottom)
                    std::swap(Region.Top, Region.Bottom);
                OnRegionSelect(Region);
            });
    }
    // Comes last, so OnClick follows OnRegionSelect when a left-button drag ends inside the chart.
    TAbstractGraph::mouseReleaseEvent(Event);
}

// ---------------------------------------------------------------------------
// TLineGraph

TLineGraph::TLineGraph(QWidget* Parent) : TScatterGraph(Parent, std::make_unique<TLineGraphDisplayOptions>())
{}

void TLineGraph::PaintGraph(QPainter& Canvas)
{
    PaintScatter(Canvas);
    // PaintScatter doesn't report whether it drew anything, so the test is repeated here. The
    // lines come after it and lie over the nodes; they join the points in stored order.
    if (!HasPoints())
        return;
    for (const auto& Serrie : FSerries) {
        if (!Serrie->SerriesOn)
            continue;
        QPolygon Line;
        for (const TDataPoint* Point : VisiblePoints(*Serrie))
            Line << QPoint(PixelX(Point->X), PixelY(Point->Y));
        Canvas.setPen(QPen(VclToQColor(Serrie->LineColor), 1, Qt::SolidLine));
        Canvas.drawPolyline(Line);
    }
}

// ---------------------------------------------------------------------------
// TFuncGraph

TFuncGraph::TFuncGraph(QWidget* Parent) : TScatterGraph(Parent, std::make_unique<TFuncGraphDisplayOptions>())
{}

void TFuncGraph::MinMaxScaleCal()
{
    // Half away from zero, as this scale has always been rounded.
    TGraphDisplayOptions& Options = *DisplayOptions();
    auto Widen = [](float& Min, float& Max) {
        Min = std::round(Min);
        Max = std::round(Max);
        Max += std::trunc((Max - Min) / 4);
        // Uses the Max already raised above, so the order of these two lines affects the result:
        // 2.4 to 9.6 rounds to 2 to 10, Max becomes 12, then Min drops by Trunc(10 / 4) = 2 to 0.
        // A rounded range below 4 isn't widened.
        Min -= std::trunc((Max - Min) / 4);
    };
    Widen(Options.MinY, Options.MaxY);
    Widen(Options.MinX, Options.MaxX);
}

// Samples the function once per pixel column and joins neighbouring samples. Column 50 with a
// scale of 20 and MinX 1 asks for the value at 3.5.
void TFuncGraph::PlotFunction(QPainter& Canvas, const TUserPlotFunc& Func, const QColor& Colour) const
{
    const TGraphDisplayOptions& Options = *DisplayOptions();
    Canvas.setPen(QPen(Colour, 1));
    const trv::TRect Clip = PlotTRect();
    bool HavePrevious = false;
    QPoint Previous;
    for (int i = 0; i <= fPlotRect.right() - fPlotRect.left(); ++i) {
        const float y = Func(i / FXScale + Options.MinX);
        // Written as a negation so that NaN is skipped as well. Previous is kept over skipped
        // columns, so the next sample joins straight to the last one drawn. Values above MaxY go
        // on to ClipLine with the plot rectangle.
        if (!(y > Options.MinY))
            continue;
        const QPoint Current(fPlotRect.left() + i, PixelY(y));
        if (HavePrevious)
            trv::ClipLine(Canvas, Previous.x(), Previous.y(), Current.x(), Current.y(), Clip);
        Previous = Current;
        HavePrevious = true;
    }
}

void TFuncGraph::PaintGraph(QPainter& Canvas)
{
    const TGraphDisplayOptions& Options = *DisplayOptions();
    // Adding a title raises the count above one, so later paints don't add it again. It must
    // happen before PaintScatter, which measures and draws the key; the colours match those of the
    // two curves below.
    if (FSerries.size() == 1) {
        // Empty series that name the curves in the key.
        if (!Title_UserFunc.isEmpty())
            DefineSerrie(Title_UserFunc, trv::clBlack);
        if (!Title_UserFunc2.isEmpty())
            DefineSerrie(Title_UserFunc2, trv::clRed);
    }
    PaintScatter(Canvas);
    // The curves and the right axis need a plot rectangle and scales from this paint, so at least
    // one series must hold a point even when only functions are to be shown.
    if (!HasPoints())
        return;
    const QFontMetrics Metrics(font());
    if (!Options.YAxisTitleRight.isEmpty())
        VTextOut(Canvas, fPlotRect.right() + 20,
                 height() / 2 + Metrics.horizontalAdvance(Options.YAxisTitleRight) / 2,
                 Options.YAxisTitleRight);
    if (OnYAxisFunc) {
        static const int Periods[] = {2, 5, 10, 20, 50, 100, 300, 500, 1000};
        Canvas.setPen(Qt::black);
        for (const int p : Periods) {
            const float y = OnYAxisFunc(1.0f / p);
            // The function is asked for 1 / p, such as 0.02 for 50, and the tick is labelled p.
            // Results outside the y range are left out, and so is NaN, which fails both
            // comparisons.
            if (!(y >= Options.MinY && y <= Options.MaxY))
                continue;
            const int Y = PixelY(y);
            Canvas.drawLine(fPlotRect.right(), Y, fPlotRect.right() + 4, Y);
            Canvas.drawText(fPlotRect.right() + 6, Y - Metrics.height() / 2 + Metrics.ascent(),
                            trv::IntToStr(p));
        }
    }
    if (OnUserFunc)
        PlotFunction(Canvas, OnUserFunc, Qt::black);
    if (OnUserFunc_2)
        PlotFunction(Canvas, OnUserFunc_2, Qt::red);
}

} // namespace trw
