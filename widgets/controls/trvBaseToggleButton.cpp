/*
 * Runs toggle buttons from mouse press to repaint, and the list and bar that hold them. Mouse
 * events go through GuardHandler to MouseDown, MouseUp and Click; Click may toggle the state, and
 * SetSelected reports the change and asks for a repaint. PaintTo fills the background and leaves
 * the content to the subclass's RenderToggleState. TToggleButtonList owns the buttons and watches
 * their destroyed signal, so that one freed elsewhere leaves the list too; TToggleButtonBar
 * listens to the list and lays the row out again after a change.
 */
#include "trvBaseToggleButton.h"

#include "trvAppExceptionHandler.h"
#include "trvExceptions.h"
#include "trvGR32Utils.h"
#include "trvList.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace trv;

namespace trw {

namespace {

QColor QColorOf(TColor Color)
{
    return QColor::fromRgba(Color32(Color));
}

// Centres an image with the offsets truncated toward zero.
QPoint TruncatedCentre(const QWidget& W, const QImage& Image)
{
    // Each half is cut on its own: a width of 19 and an image of 16 give 9 - 8 = 1, where
    // GetRenderPoint rounds 1.5 to 2.
    return QPoint(W.width() / 2 - Image.width() / 2, W.height() / 2 - Image.height() / 2);
}

} // namespace

// ---------------------------------------------------------------------------
// TBaseToggleButton

TBaseToggleButton::TBaseToggleButton(QWidget* Parent) : QWidget(Parent)
{
    resize(16, 16);
}

TBaseToggleButton::~TBaseToggleButton() = default;

void TBaseToggleButton::SetSelected(bool Value)
{
    // Stops a handler of OnSelectedChanged that sets the same state from looping; the new state is
    // stored before the handler runs.
    if (Value == FIsSelected)
        return;
    FIsSelected = Value;
    DoSelectedChanged();
    update();
}

void TBaseToggleButton::SetMouseDownColor(TColor Value)
{
    if (Value == FMouseDownColor)
        return;
    FMouseDownColor = Value;
    update();
}

void TBaseToggleButton::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TBaseToggleButton::SetCaption(const QString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    update();
}

void TBaseToggleButton::Toggle()
{
    SetSelected(!FIsSelected);
}

void TBaseToggleButton::Click()
{
    if (OnClick)
        OnClick(this);
    // FIsSelected is read after OnClick, so a state set by the handler counts: with atOnOnly a
    // button the handler has selected is left alone, with atOnAndOff it is switched back off.
    if (FAutoToggle && (FAutoToggleType == atOnAndOff || !FIsSelected))
        Toggle();
}

// A full double click thus fires OnClick twice and OnDblClick once. Unless handlers interfere, an
// auto-toggling atOnAndOff button ends in the state it began with, an atOnOnly one ends selected.
void TBaseToggleButton::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
    Click();
}

void TBaseToggleButton::DoSelectedChanged()
{
    if (OnSelectedChanged)
        OnSelectedChanged(this);
}

QPoint TBaseToggleButton::GetRenderPoint(const QSize& Size) const
{
    const double x = width() / 2.0 - Size.width() / 2.0;
    const double y = height() / 2.0 - Size.height() / 2.0;
    return QPoint(int(std::nearbyint(x)), int(std::nearbyint(y)));
}

void TBaseToggleButton::MouseDown(Qt::MouseButton, const QPoint&)
{
    FIsMouseDown = true;
    update();
}

void TBaseToggleButton::MouseUp(Qt::MouseButton, const QPoint&)
{
    FIsMouseDown = false;
    update();
}

void TBaseToggleButton::PaintTo(QPainter& Painter)
{
    const QRect client(0, 0, width(), height());
    Painter.fillRect(client, QColorOf(FColor));
    if (FIsMouseDown)
        Painter.fillRect(client, QColorOf(FMouseDownColor));
    RenderToggleState(Painter, FIsSelected);
}

void TBaseToggleButton::paintEvent(QPaintEvent*)
{
    GuardHandler(this, [&] {
        QPainter painter(this);
        PaintTo(painter);
    });
}

void TBaseToggleButton::mousePressEvent(QMouseEvent* Event)
{
    GuardHandler(this, [&] {
        // Every mouse button gives the pressed look, but only the left one can lead to a click.
        if (Event->button() == Qt::LeftButton)
            FClickPending = true;
        MouseDown(Event->button(), Event->position().toPoint());
    });
}

void TBaseToggleButton::mouseReleaseEvent(QMouseEvent* Event)
{
    GuardHandler(this, [&] {
        const QPoint pt = Event->position().toPoint();
        // A click is a left press and release on the button; the release that
        // ends a double click does not click again.
        if (Event->button() == Qt::LeftButton) {
            // The flag is used up before Click runs. A release outside rect() cancels: on a 16 by
            // 16 button x = 16 is already outside.
            const bool pending = FClickPending;
            FClickPending = false;
            if (pending && rect().contains(pt))
                Click();
        }
        // Comes after Click, so click handlers run while the button still counts as pressed.
        MouseUp(Event->button(), pt);
    });
}

void TBaseToggleButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    GuardHandler(this, [&] {
        // Qt delivers the second press before this event; its release must
        // not click once more.
        if (Event->button() == Qt::LeftButton) {
            FClickPending = false;
            DblClick();
        }
    });
}

// ---------------------------------------------------------------------------
// Image buttons

void TPngButton::SetImage(const QImage* Value)
{
    // Compares pointers, not pixels: after changing the image in place the caller has to call
    // update() itself.
    if (Value == FImage)
        return;
    FImage = Value;
    update();
}

void TPngButton::RenderToggleState(QPainter& Painter, bool)
{
    if (FImage == nullptr || FImage->isNull())
        return;
    Painter.drawImage(TruncatedCentre(*this, *FImage), *FImage);
}

TPngToggleButton::TPngToggleButton(QWidget* Parent) : TPngButton(Parent)
{
    SetAutoToggle(false);
}

void TPngToggleButton::SetOnImage(const QImage* Value)
{
    if (Value == FOnImage)
        return;
    FOnImage = Value;
    update();
}

void TPngToggleButton::SetOffImage(const QImage* Value)
{
    if (Value == FOffImage)
        return;
    FOffImage = Value;
    update();
}

void TPngToggleButton::RenderToggleState(QPainter& Painter, bool IsSelected)
{
    // StoreImage, as SetImage would ask for another repaint from within painting. This replaces
    // whatever SetImage had stored.
    StoreImage(IsSelected ? FOnImage : FOffImage);
    TPngButton::RenderToggleState(Painter, IsSelected);
}

void TBitmap32Button::SetImage(const QImage* Value)
{
    if (Value == FImage)
        return;
    FImage = Value;
    update();
}

void TBitmap32Button::RenderToggleState(QPainter& Painter, bool)
{
    if (FImage == nullptr || FImage->isNull())
        return;
    // Source mode writes the image's pixels over the background, alpha included; save and restore
    // give the caller's painter its own mode back.
    Painter.save();
    Painter.setCompositionMode(QPainter::CompositionMode_Source);
    Painter.drawImage(TruncatedCentre(*this, *FImage), *FImage);
    Painter.restore();
}

void TGR32PaintButton::RenderToggleState(QPainter& Painter, bool)
{
    QImage bitmap(std::max(width(), 0), std::max(height(), 0), QImage::Format_ARGB32);
    if (bitmap.isNull())
        return;
    // The bitmap covers the whole button and replaces what PaintTo filled, so it needs the pressed
    // or background colour itself.
    bitmap.fill(QColor::fromRgba(Color32(IsMouseDown() ? MouseDownColor() : Color())));
    PaintBitmap(IsMouseDown(), bitmap);
    Painter.save();
    Painter.setCompositionMode(QPainter::CompositionMode_Source);
    Painter.drawImage(QPoint(0, 0), bitmap);
    Painter.restore();
}

void TGR32PaintButton::PaintBitmap(bool IsMouseDown, QImage& Bitmap)
{
    if (OnPaintButton)
        OnPaintButton(IsMouseDown, Bitmap);
}

TPngToggleButton* CreatePngToggleButton(QWidget* Parent, const QImage* OnImage, const QImage* OffImage,
                                        TNotifyEvent OnClick, TNotifyEvent OnSelectedChanged, bool AutoToggle,
                                        const QString& Hint)
{
    if (OnImage == nullptr)
        throw EExArgumentNilException(QStringLiteral("CreatePngToggleButton"), QStringLiteral("OnImage"));
    if (OffImage == nullptr)
        throw EExArgumentNilException(QStringLiteral("CreatePngToggleButton"), QStringLiteral("OffImage"));
    auto* button = new TPngToggleButton(Parent);
    button->SetOnImage(OnImage);
    button->SetOffImage(OffImage);
    button->OnClick = std::move(OnClick);
    button->OnSelectedChanged = std::move(OnSelectedChanged);
    button->SetAutoToggle(AutoToggle);
    // Images of 16 by 20 and 24 by 12 give a button of 24 by 20, so neither is cut off.
    button->resize(std::max(OnImage->width(), OffImage->width()),
                   std::max(OnImage->height(), OffImage->height()));
    if (!Hint.isEmpty())
        button->setToolTip(Hint);
    return button;
}

// ---------------------------------------------------------------------------
// TToggleButtonList

TToggleButtonList::TToggleButtonList()
    : FItems([this](TBaseToggleButton* Button, TListNotification Action) { ItemsNotify(Button, Action); }),
      FWatcher(std::make_unique<QObject>())
{}

TToggleButtonList::~TToggleButtonList()
{
    // Done while FListener still exists: FItems is destroyed after it, and its callback reads
    // FListener.
    Clear();
}

TBaseToggleButton* TToggleButtonList::Items(int Index) const
{
    return FItems.Items(Index);
}

int TToggleButtonList::IndexOf(const TBaseToggleButton* Button) const
{
    return FItems.IndexOf(Button);
}

int TToggleButtonList::Add(TBaseToggleButton* Button)
{
    Insert(Count(), Button);
    return Count() - 1;
}

void TToggleButtonList::Insert(int Index, TBaseToggleButton* Button)
{
    if (Button == nullptr)
        throw EExArgumentNilException(QStringLiteral("TToggleButtonList.Insert"), QStringLiteral("Button"));
    if (Index < 0 || Index > Count())
        RaiseListIndexError();
    // The watch begins before FItems takes the button, so a listed button cannot be freed
    // unnoticed.
    QObject::connect(Button, &QObject::destroyed, FWatcher.get(),
                     [this, Button] { ButtonDestroyed(Button); });
    FItems.Insert(Index, std::unique_ptr<TBaseToggleButton>(Button));
}

int TToggleButtonList::Remove(TBaseToggleButton* Button)
{
    return FItems.Remove(Button);
}

void TToggleButtonList::Delete(int Index)
{
    FItems.Delete(Index);
}

std::unique_ptr<TBaseToggleButton> TToggleButtonList::Extract(TBaseToggleButton* Button)
{
    std::unique_ptr<TBaseToggleButton> Out = FItems.Extract(Button);
    // Out keeps the button alive for the disconnect. Left connected, a button added again later
    // would call ButtonDestroyed twice.
    if (Out)
        QObject::disconnect(Button, &QObject::destroyed, FWatcher.get(), nullptr);
    return Out;
}

void TToggleButtonList::Clear()
{
    while (Count() > 0)
        Delete(Count() - 1);
}

// Runs inside the button's destruction, when its TBaseToggleButton part is already gone, so Button
// serves only as a pointer to compare. FForgetting keeps ItemsNotify from reporting bnExtracted,
// and release() gives the pointer up without a second delete.
void TToggleButtonList::ButtonDestroyed(TBaseToggleButton* Button)
{
    if (FItems.IndexOf(Button) < 0)
        return; // freed by the list itself
    // Its owner freed it: take it out without freeing it again, then report
    // it (outside the list, so a listener that raises cannot free it twice).
    FForgetting = true;
    (void)FItems.Extract(Button).release();
    FForgetting = false;
    if (!FListener)
        return;
    try {
        FListener(Button, bnRemoved);
    } catch (const std::exception& E) {
        // Inside Qt's destroyed signal: nothing may pass through it.
        qWarning("A toggle button list's listener failed on a button freed elsewhere: %s", E.what());
    } catch (...) {
        qWarning("A toggle button list's listener failed on a button freed elsewhere with an exception of "
                 "unknown type");
    }
}

void TToggleButtonList::ItemsNotify(TBaseToggleButton* Button, TListNotification Action)
{
    if (!FListener || FForgetting)
        return;
    if (Action == lnAdded)
        FListener(Button, bnAdded);
    else if (Action == lnExtracted)
        FListener(Button, bnExtracted);
    else
        FListener(Button, bnRemoved);
}

// ---------------------------------------------------------------------------
// TToggleButtonBar

TToggleButtonBar::TToggleButtonBar(QWidget* Parent) : QWidget(Parent), FButtons(new TToggleButtonList)
{
    FButtons->SetListener(
        [this](TBaseToggleButton* Button, TButtonListNotification Action) { ButtonsNotify(Button, Action); });
}

TToggleButtonBar::~TToggleButtonBar()
{
    // The listener is detached and the buttons freed while the bar is still whole: freeing them
    // must not lay out a bar being destroyed, and ~QWidget then finds no listed buttons left to
    // delete as children.
    FDestroying = true;
    FButtons->SetListener({});
    FButtons.reset();
}

void TToggleButtonBar::ButtonsNotify(TBaseToggleButton* Button, TButtonListNotification Action)
{
    if (FDestroying)
        return;
    if (Action == bnAdded) {
        // setParent hides a widget, so show is needed even for a button that was visible before.
        Button->setParent(this);
        Button->show();
    }
    Layout();
}

void TToggleButtonBar::SetHeightAutoSize(bool Value)
{
    if (Value == FAutoSizeHeight)
        return;
    FAutoSizeHeight = Value;
    Layout();
}

void TToggleButtonBar::SetButtonPadding(int32_t Value)
{
    if (Value == FButtonPadding)
        return;
    FButtonPadding = Value;
    Layout();
}

void TToggleButtonBar::SetButtonSpacing(int32_t Value)
{
    if (Value == FButtonSpacing)
        return;
    FButtonSpacing = Value;
    Layout();
}

void TToggleButtonBar::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

// With padding 2 and spacing 0, two buttons of 16 by 16 land at x = 2 and 2 + 16 + 2 = 20, and the
// height becomes 2 * 2 + 16 = 20. An empty bar asks for height 0 when FAutoSizeHeight is on. The
// width is left alone, and a button resized later needs a new call to Layout.
void TToggleButtonBar::Layout()
{
    int32_t x = FButtonPadding;
    int32_t needed = 0;
    for (int i = 0; i < FButtons->Count(); ++i) {
        TBaseToggleButton* button = FButtons->Items(i);
        button->move(x, FButtonPadding);
        needed = std::max(needed, 2 * FButtonPadding + button->height());
        x += button->width() + FButtonPadding + FButtonSpacing;
    }
    // Resizing can bring resizeEvent back here; the second pass finds the same height, so it ends
    // there.
    if (FAutoSizeHeight)
        resize(width(), needed);
}

void TToggleButtonBar::paintEvent(QPaintEvent*)
{
    GuardHandler(this, [&] {
        QPainter painter(this);
        painter.fillRect(rect(), QColorOf(FColor));
    });
}

void TToggleButtonBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    GuardHandler(this, [&] { Layout(); });
}

} // namespace trw
