#pragma once

// A small diagram of a box inside a frame; four side selectors switch the
// anchors left, top, right and bottom on and off.

#include "trvControlStringConversion.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>

namespace trw {

class TAnchorEditor : public QWidget
{
public:
    explicit TAnchorEditor(QWidget* Parent = nullptr);

    trv::TAnchors AnchorsData() const { return FAnchorsData; }
    // A change repaints and fires OnChanged.
    void SetAnchordItem(trv::TAnchors Value);
    void SetAnchorsData(trv::TAnchors Value) { SetAnchordItem(Value); }
    void Toggle(trv::TAnchorKind Anchor);

    int SelectorSize() const { return FSelectorSize; }
    void SetSelectorSize(int Value);
    int LineMargin() const { return FLineMargin; }
    void SetLineMargin(int Value);

    // The selectors in the order left, top, right, bottom.
    const std::array<QRect, 4>& AnchorRects() const;
    const QRect& OuterBoxRect() const;
    const QRect& InnerBoxRect() const;

    trv::TNotifyEvent OnChanged;

    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    void CalcRects() const;

    trv::TAnchors FAnchorsData = trv::akLeft | trv::akTop;
    int FSelectorSize = 10;
    int FLineMargin = 5;
    mutable std::array<QRect, 4> FAnchorRects;
    mutable QRect FOuterBoxRect;
    mutable QRect FInnerBoxRect;
    mutable QSize FRectsFor;
};

} // namespace trw
