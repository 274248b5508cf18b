#pragma once

// One info-query point: its location, optional label and colour.

#include "trvColor.h"
#include "trwColorChooser.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace trw {
class TColor32Button;
}

namespace gpn {

class TInfoQueryPointDialog : public QDialog
{
public:
    explicit TInfoQueryPointDialog(QWidget* Parent = nullptr);

    // Reading parses the box (EConvertError on text that is no number);
    // writing puts "%.5f".
    long double PointX() const;
    void SetPointX(long double Value);
    long double PointY() const;
    void SetPointY(long double Value);
    // Always opaque.
    trv::TColor32 PointColor() const;
    void SetPointColor(trv::TColor32 Value);
    QString PointLabel() const;
    void SetPointLabel(const QString& Value);

    QLineEdit* XEdit() const { return edX; }
    QLineEdit* YEdit() const { return edY; }
    QLineEdit* LabelEdit() const { return edLabel; }
    trw::TColor32Button* ColorSwatch() const { return shpColor; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    void OKClick();

    trw::IColorChooserPtr FColorChooser;
    QLineEdit* edX;
    QLineEdit* edY;
    QLineEdit* edLabel;
    trw::TColor32Button* shpColor;
    QPushButton* FOKButton;
};

} // namespace gpn
