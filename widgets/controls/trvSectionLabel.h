#pragma once

// A caption standing on a horizontal rule, to title a section of a dialog.

#include "trvColor.h"

#include <QString>
#include <QWidget>

namespace trw {

class TSectionLabel : public QWidget
{
public:
    explicit TSectionLabel(QWidget* Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int Value);
    int TextPadding() const { return FTextPadding; }
    void SetTextPadding(int Value);
    trv::TColor LineColor() const { return FLineColor; }
    void SetLineColor(trv::TColor Value);
    // The background, also behind the caption.
    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FCaption;
    int FTextMargin = 8;
    int FTextPadding = 4;
    trv::TColor FLineColor = trv::clBtnShadow;
    trv::TColor FColor = trv::clBtnFace;
};

} // namespace trw
