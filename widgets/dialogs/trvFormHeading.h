#pragma once

// The 40-pixel heading strip at the top of the dialogs: a bold caption.

#include "trvColor.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QWidget>

namespace trw {

class TFormHeading : public QWidget
{
public:
    explicit TFormHeading(QWidget* Parent = nullptr);
    explicit TFormHeading(const QString& Caption, QWidget* Parent = nullptr);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    trv::TColor Color1() const { return FColor1; }
    void SetColor1(trv::TColor Value);
    trv::TColor Color2() const { return FColor2; }
    void SetColor2(trv::TColor Value);
    trv::TColor TextColor() const { return FTextColor; }
    void SetTextColor(trv::TColor Value);

    // The caption's font: the control's font at 10 points, bold, in
    // "Trebuchet MS" when that family is installed.
    QFont CaptionFont() const;
    // Where the caption's text box starts.
    QPoint CaptionPos() const;

    QImage Render() const;

    trv::TNotifyEvent OnClick;
    trv::TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    QString FCaption = QStringLiteral("Enter Form Title");
    trv::TColor FColor1 = trv::clBtnHighlight;
    trv::TColor FColor2 = trv::clBtnFace;
    trv::TColor FTextColor = trv::clBtnText;
    // A click is a press and a release; a double-click's second release is
    // no click.
    bool FPressed = false;
};

} // namespace trw
