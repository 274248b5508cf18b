/*
 * Builds small groups of widgets for the colour-entry dialogs and converts between their texts and
 * numbers. The widgets are created with the caller's Owner as Qt parent, so the returned pointers
 * do not own anything and stay valid only as long as that parent keeps its children.
 */
#include "gpnDialogFields.h"

#include "gpnNumberText.h"
#include "trvColor32Button.h"
#include "trvSysUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace gpn {

TRangeFields AddRangeRows(QGridLayout* Grid, int Row, QWidget* Owner)
{
    // Takes three grid rows: with Row 2 it fills rows 2, 3 and 4, and the next free one is 5.
    TRangeFields fields;
    Grid->addWidget(new QLabel(QStringLiteral("Full range: "), Owner), Row, 0);
    fields.FullRange = new QLabel(QStringLiteral("..."), Owner);
    Grid->addWidget(fields.FullRange, Row, 1);
    Grid->addWidget(new QLabel(QStringLiteral("Min value:"), Owner), Row + 1, 0);
    fields.Min = new QLineEdit(Owner);
    Grid->addWidget(fields.Min, Row + 1, 1);
    Grid->addWidget(new QLabel(QStringLiteral("Max value:"), Owner), Row + 2, 0);
    fields.Max = new QLineEdit(Owner);
    Grid->addWidget(fields.Max, Row + 2, 1);
    return fields;
}

QString FormatFullRange(const trv::TValueRange& Range)
{
    return FormatUserFloat("%.3f", Range.Min) + QStringLiteral(" - ") + FormatUserFloat("%.3f", Range.Max);
}

bool RangeBoxesRead(const TRangeFields& Fields)
{
    // The parsed number is discarded; only readability is tested, not whether Min lies below Max.
    double v = 0;
    return trv::TryStrToFloat(Fields.Min->text(), v) && trv::TryStrToFloat(Fields.Max->text(), v);
}

void UseDialogFont(QWidget* Dialog)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    Dialog->setFont(font);
}

trw::TColor32Button* NewColorSwatch(QWidget* Owner)
{
    auto* swatch = new trw::TColor32Button(Owner);
    swatch->SetShowCheckerboard(true);
    swatch->setFixedSize(40, 21);
    return swatch;
}

bool ChooseSwatchColor(trw::IColorChooser& Chooser, trw::TColor32Button& Swatch)
{
    Chooser.SetColor32(Swatch.SelectedColor());
    // Cancelling leaves the swatch untouched. Callers can use the result to adjust a new choice,
    // as the info query point dialog does with the alpha.
    if (!Chooser.Execute())
        return false;
    Swatch.SetSelectedColor(Chooser.GetColor32());
    return true;
}

} // namespace gpn
