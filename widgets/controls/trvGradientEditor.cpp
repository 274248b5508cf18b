/*
 * Holds a list of colour stops, draws them as a gradient bar with round handles, and turns mouse
 * input into changes of the list. The bar is kept as an image in TGradientDisplay, rendered again
 * when it moves or a stop changes; the editor's Render composes that image with the background,
 * handles and labels. A press selects a grabber and starts a drag, moves go through SetLocation,
 * which fires OnChanged, and the release sorts the list. FSelGrabber points into FGrabbers without
 * owning, so it must be cleared before the grabber it points to is freed.
 */
#include "trvGradientEditor.h"

#include "trvAppExceptionHandler.h"
#include "trvFloatUtils.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace trw {

using namespace trv;

namespace {

const TColor32 kCheckerGrey = Color32(0xA9, 0xA9, 0xA9);
const TColor32 kOpaqueWhite = 0xFFFFFFFF;
const TColor32 kOpaqueBlack = 0xFF000000;

// "%.3f" with the process's decimal separator.
QString FormatValue(double Value)
{
    QString text = QString::asprintf("%.3f", Value);
    const QChar separator = FormatSettings().DecimalSeparator;
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TGrabber

TGrabber::TGrabber(TGradientEditor* Editor) : FEditor(Editor)
{
    if (!Editor)
        throw EArgumentException(QStringLiteral("Editor"));
}

// Changes within SameValue's tolerance are dropped and fire no event. The bar is rendered before
// OnChanged, so a handler sees the new state. The grabber keeps its place in the list even when it
// passes a neighbour.
void TGrabber::SetLocation(double Value)
{
    Value = std::clamp(Value, 0.0, 1.0);
    if (SameValue(Value, FLocation))
        return;
    FLocation = Value;
    FEditor->Invalidate(true);
    FEditor->FireChanged(this);
}

double TGrabber::Value() const
{
    if (!FEditor->Options().Contains(geoValueRange))
        throw EInvalidOperation(QStringLiteral("Not supported when Editor is not set to ValueRange mode"));
    const TValueRange& range = FEditor->ValueRange();
    return range.Min + (range.Max - range.Min) * FLocation;
}

// The inverse of Value(): in a range of 10 to 30, 15 gives 5 / 20 = 0.25. Values outside the range
// end up at the nearer end through the clamp in SetLocation.
void TGrabber::SetValue(double Value)
{
    if (!FEditor->Options().Contains(geoValueRange))
        throw EInvalidOperation(QStringLiteral("Not supported when Editor is not set to ValueRange mode"));
    const TValueRange& range = FEditor->ValueRange();
    const double size = range.Max - range.Min;
    // An empty range has only one place for a value: its start.
    SetLocation(size == 0 ? 0.0 : (Value - range.Min) / size);
}

bool TGrabber::IsSelected() const
{
    return FEditor->SelectedGrabber() == this;
}

void TGrabber::SetColor(TColor32 Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    FEditor->Invalidate(true);
}

// Takes three quarters of the bar's height, centred on the location; the unselected square takes
// half. With a bar 200 wide and 40 high at 0, 0 and location 0.5, this is a 30 pixel square at 85,
// 5 and the other a 20 pixel square at 90, 10.
QRect TGrabber::GetSelectedRect() const
{
    const QRect& bar = FEditor->GradientDisplay().Rect();
    const int h = bar.height();
    const int x = RoundToInt(bar.width() * FLocation);
    const int a = RoundToInt(0.75 * h);
    return QRect(bar.left() + x - a / 2, bar.top() + h / 2 - a / 2, a, a);
}

QRect TGrabber::GetUnselectedRect() const
{
    const QRect& bar = FEditor->GradientDisplay().Rect();
    const int h = bar.height();
    const int x = RoundToInt(bar.width() * FLocation);
    return QRect(bar.left() + x - h / 4, bar.top() + h / 2 - h / 4, h / 2, h / 2);
}

bool TGrabber::HitTest(const QPoint& Pt) const
{
    return (IsSelected() ? GetSelectedRect() : GetUnselectedRect()).contains(Pt);
}

void TGrabber::Select()
{
    FEditor->SetSelectedGrabber(this);
}

void TGrabber::Draw(QImage& Bitmap) const
{
    const QRectF r = IsSelected() ? GetSelectedRect() : GetUnselectedRect();
    QPainter p(&Bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(r);
    p.fillPath(circle, QColor::fromRgba(FColor));
    p.strokePath(circle, QPen(QColor(255, 255, 255, 150), 4));
    p.strokePath(circle, QPen(QColor(0, 0, 0), 1));
}

int TGrabberLocationComparer::Compare(const TGrabber& Left, const TGrabber& Right)
{
    if (Left.Location() < Right.Location())
        return -1;
    if (Left.Location() > Right.Location())
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// TGradientDisplay

void TGradientDisplay::Render()
{
    // The label strip can be taller than the control, giving a negative height; limited to 0 it
    // yields a null image and nothing is drawn.
    const int w = std::max(FRect.width(), 0);
    const int h = std::max(FRect.height(), 0);
    QImage bar(w, h, QImage::Format_ARGB32);
    if (w > 0 && h > 0) {
        DrawCheckerboard(&bar, kOpaqueWhite, kCheckerGrey, 5);
        const int count = FEditor->GrabberCount();
        if (count == 0) {
            bar.fill(kOpaqueWhite);
        } else if (count == 1) {
            // fill replaces the pixels, alpha included, so the checkerboard shows through
            // translucent colours only from two grabbers on, where fillRect blends.
            bar.fill(FEditor->Grabber(0)->Color());
        } else {
            const IGradientPtr gradient = FEditor->GetGradient();
            // The outer column on each side belongs to the frame. A bar 102 wide has n = 100 inner
            // columns, sampled at 0, 0.01 and so on up to 0.99.
            const int n = w - 2;
            QPainter p(&bar);
            for (int i = 0; i < n; ++i) {
                const TColor32 c = gradient->GetColor(static_cast<float>(i) / n);
                p.fillRect(QRect(i + 1, 0, 1, h), QColor::fromRgba(c));
            }
        }
        QPainter p(&bar);
        p.setPen(QColor(0, 0, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    FBuffBitmap = bar;
}

// With a bar 102 wide at 0, X 49 gives 50 / 100 = 0.5. Far enough outside the bar the result
// leaves 0 to 1, so callers clamp it.
double TGradientDisplay::CalcLocation(int X) const
{
    const int span = FRect.width() - 2;
    if (span <= 0)
        return 0;
    return static_cast<double>(X - FRect.left() + 1) / span;
}

// ---------------------------------------------------------------------------
// TGradientEditor

TGradientEditor::TGradientEditor(QWidget* Parent)
    : QWidget(Parent), FGradientDisplay(std::make_unique<TGradientDisplay>(this))
{
    // Qt then does not clear the background first; Render fills the whole image, so no old pixels
    // remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LayoutBar();
}

TGradientEditor::~TGradientEditor()
{
    FDestroying = true;
}

// The location is set before the grabber joins the list, so an OnChanged handler gets one for
// which IndexOf returns -1; location 0 fires nothing, as it is the initial value. The insert
// position is looked up afterwards, because such a handler may change the list. A grabber at an
// equal location goes after those already there.
TGrabber* TGradientEditor::Add(TColor32 Color, double Location)
{
    auto grabber = std::make_unique<TGrabber>(this);
    grabber->SetColor(Color);
    grabber->SetLocation(Location);
    auto pos = std::find_if(FGrabbers.begin(), FGrabbers.end(),
                            [&](const std::unique_ptr<TGrabber>& g) { return g->Location() > Location; });
    TGrabber* result = grabber.get();
    FGrabbers.insert(pos, std::move(grabber));
    ListChanged();
    return result;
}

void TGradientEditor::DeleteSelected()
{
    const int index = IndexOf(FSelGrabber);
    if (index >= 0)
        Delete(index);
}

void TGradientEditor::Delete(int Index)
{
    if (Index < 0 || Index >= GrabberCount())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    // Held until the end of the method: the list is already without it when OnSelectionChanged
    // runs, yet the pointer in FSelGrabber stays valid until it is cleared.
    std::unique_ptr<TGrabber> removed = std::move(FGrabbers[Index]);
    FGrabbers.erase(FGrabbers.begin() + Index);
    if (removed.get() == FSelGrabber)
        SetSelectedGrabber(nullptr);
    ListChanged();
}

void TGradientEditor::Clear()
{
    // The selection goes first, while the grabber still exists, so that FSelGrabber does not point
    // at a freed one. A handler called here still sees the full list.
    if (FSelGrabber)
        SetSelectedGrabber(nullptr);
    FGrabbers.clear();
    ListChanged();
}

void TGradientEditor::SetGradient(const IGradientPtr& Gradient)
{
    Clear();
    if (!Gradient)
        return;
    for (const TColorStop& stop : Gradient->GetStops())
        Add(stop.Color, stop.Location);
}

IGradientPtr TGradientEditor::GetGradient() const
{
    IGradientPtr gradient = TGradientFactory::GetObject();
    for (const auto& g : FGrabbers)
        gradient->GetStops().push_back(TColorStop(g->Color(), static_cast<float>(g->Location())));
    return gradient;
}

TGrabber* TGradientEditor::GetGrabberAt(const QPoint& Pt) const
{
    // The editor's Render draws in list order, so the last grabber lies on top and is tested
    // first.
    for (auto it = FGrabbers.rbegin(); it != FGrabbers.rend(); ++it)
        if ((*it)->HitTest(Pt))
            return it->get();
    return nullptr;
}

TGrabber* TGradientEditor::GetClosestGrabber(double Location) const
{
    TGrabber* best = nullptr;
    double bestDistance = 0;
    for (const auto& g : FGrabbers) {
        const double distance = std::abs(g->Location() - Location);
        if (!best || distance < bestDistance) {
            best = g.get();
            bestDistance = distance;
        }
    }
    return best;
}

void TGradientEditor::Invalidate(bool InvalidateGradient)
{
    LayoutBar();
    if (InvalidateGradient)
        FGradientDisplay->Render();
    update();
}

void TGradientEditor::SelectNeighbour(int Step)
{
    if (FGrabbers.empty())
        return;
    const int index = IndexOf(FSelGrabber);
    if (FGrabbers.size() == 1 || index < 0) {
        SetSelectedGrabber(FGrabbers.front().get());
        return;
    }
    const int count = GrabberCount();
    // Adding count keeps the dividend from going negative: with 3 grabbers, stepping back from 0
    // gives (0 - 1 + 3) % 3 = 2.
    SetSelectedGrabber(FGrabbers[(index + Step + count) % count].get());
}

void TGradientEditor::SelectNextGrabber()
{
    SelectNeighbour(1);
}

void TGradientEditor::SelectPrevGrabber()
{
    SelectNeighbour(-1);
}

void TGradientEditor::SetSelectedGrabber(TGrabber* Value)
{
    if (Value == FSelGrabber)
        return;
    // Stored before the event, so a handler reading SelectedGrabber sees the new one. The bar
    // image does not depend on the selection, so update is enough.
    FSelGrabber = Value;
    update();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

TGrabber* TGradientEditor::Grabber(int Index) const
{
    if (Index < 0 || Index >= GrabberCount())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FGrabbers[Index].get();
}

int TGradientEditor::IndexOf(const TGrabber* Grabber) const
{
    for (size_t i = 0; i < FGrabbers.size(); ++i)
        if (FGrabbers[i].get() == Grabber)
            return static_cast<int>(i);
    return -1;
}

void TGradientEditor::SetOptions(TGradientEditorOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    LayoutBar();
    update();
}

void TGradientEditor::SetValueRange(const TValueRange& Value)
{
    if (Value.Equals(FValueRange))
        return;
    FValueRange = Value;
    update();
}

int TGradientEditor::LabelStripHeight() const
{
    return QFontMetrics(font()).height();
}

// The label strip is reserved for geoValueRange alone, even when geoShowLabels is off. In a
// control 60 high with a strip of 15, the bar starts at 17 and is 43 high. Code that needs the
// bar's place calls this first, because size, font or options may have changed since the last
// layout.
void TGradientEditor::LayoutBar() const
{
    QRect bar = rect();
    if (FOptions.Contains(geoValueRange))
        bar.setTop(bar.top() + LabelStripHeight() + 2);
    if (bar != FGradientDisplay->Rect() || FGradientDisplay->Buffer().isNull()) {
        FGradientDisplay->SetRect(bar);
        FGradientDisplay->Render();
    }
}

const TGradientDisplay& TGradientEditor::GradientDisplay() const
{
    LayoutBar();
    return *FGradientDisplay;
}

void TGradientEditor::ListChanged()
{
    if (FDestroying)
        return;
    Invalidate(true);
}

void TGradientEditor::FireChanged(TGrabber* Grabber)
{
    if (OnChanged)
        OnChanged(this, Grabber);
}

QImage TGradientEditor::Render() const
{
    LayoutBar();
    QImage back(size(), QImage::Format_ARGB32);
    back.fill(palette().color(backgroundRole()));
    {
        // This painter must end before the grabbers are drawn, since Draw opens its own on the
        // same image and Qt allows one at a time.
        QPainter p(&back);
        p.drawImage(QPoint(0, FGradientDisplay->Rect().top()), FGradientDisplay->Buffer());
    }
    if (FOptions.Contains(geoShowGrabbers))
        for (const auto& g : FGrabbers)
            g->Draw(back);
    if (FOptions.Contains(geoShowLabels) && FOptions.Contains(geoValueRange)) {
        QPainter p(&back);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect strip(0, 0, width(), LabelStripHeight());
        p.drawText(strip, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FormatValue(FValueRange.Min));
        p.drawText(strip, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, FormatValue(FValueRange.Max));
    }
    return back;
}

void TGradientEditor::paintEvent(QPaintEvent*)
{
    PaintRendered(this, [this] { return Render(); });
}

void TGradientEditor::resizeEvent(QResizeEvent*)
{
    trv::GuardHandler(this, [&] { LayoutBar(); });
}

void TGradientEditor::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        trv::GuardHandler(this, [&] { LayoutBar(); });
    QWidget::changeEvent(Event);
}

void TGradientEditor::DoMouseDown(const QPoint& Pt, Qt::MouseButton Button)
{
    LayoutBar();
    FLastMouseDownPt = Pt;
    if (FOptions.Contains(geoShowGrabbers) && Button == Qt::LeftButton) {
        SetSelectedGrabber(GetGrabberAt(Pt));
        FIsMouseDown = true;
        update();
    }
}

void TGradientEditor::EndDrag()
{
    if (!FIsMouseDown)
        return;
    FIsMouseDown = false;
    // Restores order by location after a drag. The sort is stable, so grabbers at the same place
    // keep their stacking, and it moves only the owning pointers, so FSelGrabber and pointers held
    // by the host stay valid; indexes may change.
    std::stable_sort(FGrabbers.begin(), FGrabbers.end(),
                     [](const std::unique_ptr<TGrabber>& a, const std::unique_ptr<TGrabber>& b) {
                         return TGrabberLocationComparer::Compare(*a, *b) < 0;
                     });
    update();
}

bool TGradientEditor::DoDblClick()
{
    if (FSelGrabber) {
        if (!OnQueryGrabberColor)
            return false;
        TColor32 color = FSelGrabber->Color();
        OnQueryGrabberColor(this, color);
        // The host may have cleared the list meanwhile.
        if (FSelGrabber)
            FSelGrabber->SetColor(color);
        return true;
    }
    if (!FOptions.Contains(geoAddOnDblClick) || GetGrabberAt(FLastMouseDownPt))
        return false;
    const double location = std::clamp(FGradientDisplay->CalcLocation(FLastMouseDownPt.x()), 0.0, 1.0);
    // White is the proposal for an empty list, which the host may replace; a single grabber passes
    // on its colour, and from two on the new stop takes the colour the gradient has at that place.
    TColor32 color = kOpaqueWhite;
    if (FGrabbers.empty()) {
        if (OnQueryNewGrabberColor)
            OnQueryNewGrabberColor(this, color);
    } else if (FGrabbers.size() == 1) {
        color = FGrabbers.front()->Color();
    } else {
        color = GetGradient()->GetColor(static_cast<float>(location));
    }
    Add(color, location);
    return false;
}

void TGradientEditor::mousePressEvent(QMouseEvent* Event)
{
    trv::GuardHandler(this, [&] { DoMouseDown(Event->position().toPoint(), Event->button()); });
}

void TGradientEditor::mouseMoveEvent(QMouseEvent* Event)
{
    trv::GuardHandler(this, [&] {
        // CalcLocation is not limited, so past the bar's end the clamp in SetLocation holds the
        // grabber at the end.
        if (FIsMouseDown && FOptions.Contains(geoShowGrabbers) && FSelGrabber)
            FSelGrabber->SetLocation(FGradientDisplay->CalcLocation(Event->position().toPoint().x()));
    });
}

void TGradientEditor::mouseReleaseEvent(QMouseEvent*)
{
    trv::GuardHandler(this, [&] { EndDrag(); });
}

void TGradientEditor::mouseDoubleClickEvent(QMouseEvent* Event)
{
    trv::GuardHandler(this, [&] {
        LayoutBar();
        // The first click of the pair pressed here too.
        FLastMouseDownPt = Event->position().toPoint();
        // Runs before DoMouseDown, as it depends on the selection left by the first click; the
        // press can then pick up a grabber just added.
        const bool asked = DoDblClick();
        // The double-click is also a press, which may start a drag.
        DoMouseDown(Event->position().toPoint(), Event->button());
        // The host's colour dialog took the button's release: end the drag.
        if (asked)
            EndDrag();
    });
}

} // namespace trw
