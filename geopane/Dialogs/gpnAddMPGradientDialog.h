#pragma once

// Adds or edits one part of a multipart gradient: its value range and its
// colour stops.

#include "gpnDialogFields.h"
#include "trvGradient.h"
#include "trvValueRange.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gpn {

class TGradientEditorFrame;

// One part of a multipart gradient.
class TMPGradItem
{
public:
    trv::TColorStops Stops;
    float Max = 0;
    float Min = 0;
};

class TAddMPGradientDialog : public QDialog
{
public:
    explicit TAddMPGradientDialog(QWidget* Parent = nullptr);

    // The boxes' numbers; EConvertError on text that is no number.
    double Min() const;
    double Max() const;
    // The editor's stops, in editor order.
    trv::TColorStops Stops() const;
    void SetValueRange(const trv::TValueRange& Range);
    void SetData(const TMPGradItem& Item);

    QLineEdit* MinEdit() const { return FRange.Min; }
    QLineEdit* MaxEdit() const { return FRange.Max; }
    QLabel* FullRangeLabel() const { return FRange.FullRange; }
    TGradientEditorFrame* GradEditFrame() const { return FGradEditFrame; }
    QPushButton* OKButton() const { return FOKButton; }

private:
    void edMinChange();
    void edMaxChange();
    void OKClick();

    trv::TValueRange FValueRange;
    TRangeFields FRange;
    TGradientEditorFrame* FGradEditFrame;
    QPushButton* FOKButton;
};

} // namespace gpn
