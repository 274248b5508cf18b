#pragma once

// A flat button with a caption, an optional icon and a down arrow that opens
// a frame in a pop-up shaped like a tab: a copy of the button sits on the
// pop-up exactly over the real button, open towards the body that holds the
// frame, so the frame seems to unfold from the button. The pop-up opens below
// the button, or above it and/or to its left where the screen's work area
// demands, and closes when it loses the input (a click outside it).

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace trw {

enum TBorderEdges
{
    beAll,
    beNoTop,
    beNoBottom
};

// Where the button copy sits on the pop-up.
enum TButtonPosition
{
    bpTopLeft,
    bpBottomLeft,
    bpTopRight,
    bpBottomRight
};

enum TButtonState
{
    bsActive,
    bsInactive
};

// A frame that wants to know when its pop-up opens and closes implements
// this as well (found with dynamic_cast).
class IDropDownButtonNotify
{
public:
    virtual ~IDropDownButtonNotify() = default;
    virtual void DropDownDisplayed() = 0;
    virtual void DropDownClosed() = 0;
};

using TDropDownFrameDisplayedEvent = std::function<void(void* Sender, QWidget* Frame)>;

class TBaseDropDownButton : public QWidget
{
public:
    explicit TBaseDropDownButton(QWidget* Parent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString& Value);
    QPixmap Icon() const { return FPicture; }
    void SetIcon(const QPixmap& Value);
    TBorderEdges BorderEdges() const { return FBorderEdges; }
    void SetBorderEdges(TBorderEdges Value);
    // Stored and repainted; does not change the look.
    TButtonState State() const { return FState; }
    void SetState(TButtonState Value);
    // A window that should keep looking active while the pop-up is open.
    QWidget* HostForm() const { return FHostForm; }
    void SetHostForm(QWidget* Value) { FHostForm = Value; }

    std::function<void()> OnClick;

    // Fires OnClick (a click of the mouse runs it).
    virtual void Click();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    QString FText;
    TBorderEdges FBorderEdges = beAll;
    TButtonState FState = bsInactive;
    QPixmap FPicture;
    QPointer<QWidget> FHostForm;
};

class TDropDownButton;
class TDropDownForm;

// The pop-up of a drop-down button: a borderless Qt::Popup window owned by
// the button, holding the frame and the button copy.
class TDropDownButtonFrameContainer
{
public:
    explicit TDropDownButtonFrameContainer(TDropDownButton* Owner);
    ~TDropDownButtonFrameContainer();
    TDropDownButtonFrameContainer(const TDropDownButtonFrameContainer&) = delete;
    TDropDownButtonFrameContainer& operator=(const TDropDownButtonFrameContainer&) = delete;

    QWidget* Frame() const { return FFrame; }
    // Parents the frame to the pop-up.
    void SetFrame(QWidget* Value);
    QWidget* Form() const;
    TBaseDropDownButton* CloseButton() const { return FCloseButton; }
    TButtonPosition ButtonPosition() const { return FButtonPosition; }

    // Opens the pop-up over Button; nothing without a frame or a button.
    void ShowOver(TBaseDropDownButton* Button);

    std::function<void(void* Sender)> OnFrameDisplayed;
    std::function<void(void* Sender)> OnFrameClosed;

private:
    friend class TDropDownForm;
    void FormClosed();
    void CloseButtonClicked();

    TDropDownButton* FOwner;
    QPointer<TDropDownForm> FForm;
    QPointer<QWidget> FFrame;
    TBaseDropDownButton* FCloseButton = nullptr;
    TButtonPosition FButtonPosition = bpTopLeft;
    bool FCloseButtonClicked = false;
};

class TDropDownButton : public TBaseDropDownButton
{
public:
    explicit TDropDownButton(QWidget* Parent = nullptr);
    ~TDropDownButton() override;

    QWidget* Frame() const { return FContainer->Frame(); }
    void SetFrame(QWidget* Value) { FContainer->SetFrame(Value); }
    TDropDownButtonFrameContainer& Container() const { return *FContainer; }

    // OnClick, then the pop-up.
    void Click() override;
    // Runs the closed notifications for the current frame.
    void RaiseFrameClosedEvent();

    TDropDownFrameDisplayedEvent OnFrameDisplayed;
    TDropDownFrameDisplayedEvent OnFrameClosed;

protected:
    // Called before OnFrameDisplayed / OnFrameClosed; an exception raised
    // here is dropped.
    virtual void FrameDisplayed(QWidget* Frame);
    virtual void FrameClosed(QWidget* Frame);

private:
    void FrameDisplayedNotification();
    void FrameClosedNotification();

    std::unique_ptr<TDropDownButtonFrameContainer> FContainer;
};

} // namespace trw
