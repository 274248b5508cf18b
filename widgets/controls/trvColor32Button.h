#pragma once

// A button that shows a 32-bit colour with its opacity over a checkerboard;
// the host opens a colour chooser from its click and writes the result back.

#include "trvColor.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QWidget>

namespace trw {

class TColor32Button : public QWidget
{
public:
    explicit TColor32Button(QWidget* Parent = nullptr);

    trv::TColor32 SelectedColor() const { return FSelectedColor; }
    // A change repaints and fires OnChange.
    void SetSelectedColor(trv::TColor32 Value);
    bool ShowCheckerboard() const { return FShowCheckerboard; }
    void SetShowCheckerboard(bool Value);
    bool MouseOver() const { return FMouseOver; }

    trv::TNotifyEvent OnChange;
    trv::TNotifyEvent OnClick;

    // What the control shows, painted into an image of its size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Click();

    trv::TColor32 FSelectedColor = 0xFFFFFFFF;
    bool FShowCheckerboard = true;
    bool FMouseOver = false;
    bool FPressed = false;
};

} // namespace trw
