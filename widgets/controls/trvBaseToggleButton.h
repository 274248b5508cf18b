#pragma once

// Custom-painted toggle buttons and the bar that lays a row of them out.
//
// TBaseToggleButton owns the toggle state, the pressed look and the click
// rules; subclasses draw their content in RenderToggleState. Images handed
// to the image buttons are borrowed: the caller keeps them alive.

#include "trvColor.h"
#include "trvOwningList.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace trw {

enum TAutoToggleType
{
    atOnAndOff, // a click switches the state both ways
    atOnOnly,   // a click only switches an unselected button on
};

class TBaseToggleButton : public QWidget
{
public:
    explicit TBaseToggleButton(QWidget* Parent = nullptr);
    ~TBaseToggleButton() override;

    TAutoToggleType AutoToggleType() const { return FAutoToggleType; }
    void SetAutoToggleType(TAutoToggleType Value) { FAutoToggleType = Value; }

    bool IsSelected() const { return FIsSelected; }
    // Nothing happens when Value is the current state; otherwise the state is
    // stored, DoSelectedChanged runs and the button repaints.
    void SetSelected(bool Value);

    trv::TColor MouseDownColor() const { return FMouseDownColor; }
    void SetMouseDownColor(trv::TColor Value);

    bool AutoToggle() const { return FAutoToggle; }
    void SetAutoToggle(bool Value) { FAutoToggle = Value; }

    // The background colour (a system colour by default).
    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);

    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }

    trv::TNotifyEvent OnClick;
    trv::TNotifyEvent OnDblClick;
    trv::TNotifyEvent OnSelectedChanged;

    // Sets the state to its negation.
    virtual void Toggle();
    // The inherited click (OnClick) first, then the toggle rule.
    virtual void Click();
    // OnDblClick, then one more Click: a double click counts as a second click.
    virtual void DblClick();

    // The top-left corner at which content of Size is centred, rounded to the
    // nearest pixel with halves to even.
    QPoint GetRenderPoint(const QSize& Size) const;

    // Paints the button as it is now onto any painter (the widget's own paint
    // event uses it too).
    void PaintTo(QPainter& Painter);

protected:
    bool IsMouseDown() const { return FIsMouseDown; }

    virtual void RenderToggleState(QPainter& Painter, bool IsSelected) = 0;
    virtual void DoSelectedChanged();
    virtual void MouseDown(Qt::MouseButton Button, const QPoint& Pt);
    virtual void MouseUp(Qt::MouseButton Button, const QPoint& Pt);

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    TAutoToggleType FAutoToggleType = atOnAndOff;
    bool FIsSelected = false;
    trv::TColor FMouseDownColor = trv::clBtnShadow;
    bool FIsMouseDown = false;
    bool FAutoToggle = true;
    trv::TColor FColor = trv::clBtnFace;
    QString FCaption;
    intptr_t FTag = 0;
    bool FAutoSize = false;
    // A left press whose release may click (not the press of a double click).
    bool FClickPending = false;
};

// Draws Image centred (offsets truncated toward zero), blended over the
// background.
class TPngButton : public TBaseToggleButton
{
public:
    using TBaseToggleButton::TBaseToggleButton;

    const QImage* Image() const { return FImage; }
    void SetImage(const QImage* Value);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;
    // Stores the image without asking for a repaint (used while painting).
    void StoreImage(const QImage* Value) { FImage = Value; }

private:
    const QImage* FImage = nullptr;
};

// Shows OnImage when selected and OffImage otherwise. Changes state only when
// its owner says so: AutoToggle is off from the start.
class TPngToggleButton : public TPngButton
{
public:
    explicit TPngToggleButton(QWidget* Parent = nullptr);

    const QImage* OnImage() const { return FOnImage; }
    void SetOnImage(const QImage* Value);
    const QImage* OffImage() const { return FOffImage; }
    void SetOffImage(const QImage* Value);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;

private:
    const QImage* FOnImage = nullptr;
    const QImage* FOffImage = nullptr;
};

// Copies an ARGB32 bitmap centred onto the button (not blended, as a device
// context copy would be).
class TBitmap32Button : public TBaseToggleButton
{
public:
    using TBaseToggleButton::TBaseToggleButton;

    const QImage* Image() const { return FImage; }
    void SetImage(const QImage* Value);

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;

private:
    const QImage* FImage = nullptr;
};

using TPaintButtonEvent = std::function<void(bool IsMouseDown, QImage& Bitmap)>;

// A client-sized bitmap, cleared with the pressed or the background colour,
// filled by OnPaintButton and copied onto the button.
class TGR32PaintButton : public TBaseToggleButton
{
public:
    using TBaseToggleButton::TBaseToggleButton;

    TPaintButtonEvent OnPaintButton;

protected:
    void RenderToggleState(QPainter& Painter, bool IsSelected) override;
    virtual void PaintBitmap(bool IsMouseDown, QImage& Bitmap);
};

// A two-image toggle parented to Parent, sized to the larger width and height
// of the two images. Both images are required (EExArgumentNilException).
TPngToggleButton* CreatePngToggleButton(QWidget* Parent, const QImage* OnImage, const QImage* OffImage,
                                        trv::TNotifyEvent OnClick, trv::TNotifyEvent OnSelectedChanged,
                                        bool AutoToggle, const QString& Hint);

enum TButtonListNotification
{
    bnAdded,
    bnRemoved,
    bnExtracted,
};

// An owning list of toggle buttons that tells its listener about every
// change. Removing a button frees it; extracting hands it back. A listed
// button freed elsewhere (by its Qt parent, or deleted directly) leaves the
// list at once, reported as removed while it is being destroyed (the
// listener may compare the pointer but not use it), so the list never frees
// a button twice nor lists a freed one.
class TToggleButtonList
{
public:
    using TListener = std::function<void(TBaseToggleButton* Button, TButtonListNotification Action)>;

    TToggleButtonList();
    // Frees the buttons still listed, last first, each reported.
    ~TToggleButtonList();
    TToggleButtonList(const TToggleButtonList&) = delete;
    TToggleButtonList& operator=(const TToggleButtonList&) = delete;

    void SetListener(TListener Listener) { FListener = std::move(Listener); }

    int Count() const { return FItems.Count(); }
    TBaseToggleButton* Items(int Index) const;
    int IndexOf(const TBaseToggleButton* Button) const;

    // Takes ownership; returns the new index. A bad index raises
    // EArgumentOutOfRangeException "Argument out of range" and leaves the
    // button with the caller.
    int Add(TBaseToggleButton* Button);
    void Insert(int Index, TBaseToggleButton* Button);
    // Remove and Delete free the button; Remove returns its former index or -1.
    int Remove(TBaseToggleButton* Button);
    void Delete(int Index);
    // Gives the button back to the caller; null when the list does not hold it.
    std::unique_ptr<TBaseToggleButton> Extract(TBaseToggleButton* Button);
    void Clear();

private:
    void ItemsNotify(TBaseToggleButton* Button, trv::TListNotification Action);
    void ButtonDestroyed(TBaseToggleButton* Button);

    trv::TOwningList<TBaseToggleButton> FItems;
    TListener FListener;
    bool FForgetting = false;
    // Receives the listed buttons' destroyed signals; its connections end
    // with it.
    std::unique_ptr<QObject> FWatcher;
};

// Owns a row of toggle buttons and lays them out from left to right. It draws
// nothing but its background colour.
class TToggleButtonBar : public QWidget
{
public:
    explicit TToggleButtonBar(QWidget* Parent = nullptr);
    ~TToggleButtonBar() override;

    TToggleButtonList& Buttons() { return *FButtons; }

    bool AutoSizeHeight() const { return FAutoSizeHeight; }
    void SetHeightAutoSize(bool Value);
    int32_t ButtonPadding() const { return FButtonPadding; }
    void SetButtonPadding(int32_t Value);
    int32_t ButtonSpacing() const { return FButtonSpacing; }
    void SetButtonSpacing(int32_t Value);

    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);

    void Layout();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void ButtonsNotify(TBaseToggleButton* Button, TButtonListNotification Action);

    std::unique_ptr<TToggleButtonList> FButtons;
    bool FAutoSizeHeight = true;
    int32_t FButtonPadding = 2;
    int32_t FButtonSpacing = 0;
    trv::TColor FColor = trv::clBtnFace;
    bool FDestroying = false;
};

} // namespace trw
