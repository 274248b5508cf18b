#pragma once

// A busy indicator: three dots of which one at a time is dark, stepping every
// 400 ms while animating.

#include <QWidget>

class QPainter;
class QTimer;

namespace trw {

class TLoadingAnimation : public QWidget
{
public:
    explicit TLoadingAnimation(QWidget* Parent = nullptr);

    bool Animating() const { return FAnimating; }
    // Starting begins at the first dot; stopping keeps the last frame drawn.
    void SetAnimating(bool Value);
    int FrameNum() const { return FFrameNum; }
    QTimer* Timer() const { return FTimer; }
    // Places the control in the middle of its parent.
    void CenterInParent();

    // The timer's step: the next dot.
    void NextFrame();
    // Draws the dots with the given one dark; EArgumentOutOfRangeException
    // "Invalid frame index" outside 0 to 2.
    void PaintFrame(QPainter& Canvas, int FrameNum) const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QTimer* FTimer;
    int FFrameNum = 0;
    bool FAnimating = false;
};

} // namespace trw
