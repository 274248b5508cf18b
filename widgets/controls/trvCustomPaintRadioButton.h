#pragma once

// A radio button whose look is painted entirely by its host (OnPaint) or a
// subclass (PaintHandler). Checking one unchecks its siblings of this class.

#include <QWidget>

#include <functional>

class QPainter;

namespace trw {

class TCustomPaintRadioButton;

using TPaintEvent = std::function<void(TCustomPaintRadioButton* Sender, QPainter& Canvas)>;

class TCustomPaintRadioButton : public QWidget
{
public:
    explicit TCustomPaintRadioButton(QWidget* Parent = nullptr);

    bool Checked() const { return FChecked; }
    // True unchecks every other TCustomPaintRadioButton of the same parent.
    void SetChecked(bool Value);

    // OnClick, then checks the button (a mouse click or the space key runs it).
    virtual void Click();

    TPaintEvent OnPaint;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    // PaintHandler, then OnPaint.
    virtual void PaintButton(QPainter& Canvas);
    // Subclasses draw here; this class draws nothing.
    virtual void PaintHandler(QPainter& Canvas);

private:
    bool FChecked = false;
};

} // namespace trw
