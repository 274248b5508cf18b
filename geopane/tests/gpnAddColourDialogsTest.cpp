/*
 * Drives the three "add" dialogs of the legend editors as a user would: it fills their edits,
 * clicks or double-clicks with QTest and reads the result back through the dialog's getters.
 * Message boxes and the colour chooser are modal, so a TMsgBoxLog or TDialogScript stands ready
 * before the click that opens one. The log keeps the boxes for checking, while the script uses up
 * one step for each chooser that opens. Expected texts are compared whole, so a changed wording or
 * number format fails here.
 */
#include "gpnAddBasicPaletteColorDialog.h"
#include "gpnAddColorClassDialog.h"
#include "gpnAddMPGradientDialog.h"
#include "gpnGradientEditorFrame.h"

#include "DialogScript.h"
#include "trvColor32Button.h"
#include "trvExceptions.h"
#include "trvGradientEditor.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace gpn;
using trv::TColor32;

namespace {

// One press of OK: the two range texts, whether the gradient gets a colour stop, and the box that
// must answer. Box and Title are both empty for the case that is accepted.
struct OKCase
{
    const char* Min;
    const char* Max;
    bool AddStop;
    const char* Box; // empty when the dialog closes
    const char* Title;
};

TEST(AddMPGradientDialogTest, OKChecksTheRangeAndTheStops)
{
    const OKCase cases[] = {
        {"1", "", true, "Please enter a min and max value.", "Value"},
        {"a", "2", true, "Please enter a min and max value.", "Value"},
        {"1", "2", false, "Please add one or more colors to the gradient.", "Colors"},
        {"1", "2", true, "", ""},
    };
    for (const OKCase& c : cases) {
        SCOPED_TRACE(std::string(c.Min) + "/" + c.Max);
        // Made anew for each case, so the count of one box below can't include a box from an
        // earlier case.
        gpntest::TMsgBoxLog boxes;
        TAddMPGradientDialog dialog;
        dialog.show();
        dialog.MinEdit()->setText(QString::fromLatin1(c.Min));
        dialog.MaxEdit()->setText(QString::fromLatin1(c.Max));
        // A single stop in the middle of the gradient is enough for OK; no stops at the ends are
        // needed.
        if (c.AddStop)
            dialog.GradEditFrame()->GradEdit()->Add(0xFF00FF00, 0.5);
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
        // A first character of zero means an empty Box: the dialog must then close as accepted
        // without a message. Otherwise it must stay open so that the input can be corrected.
        if (*c.Box) {
            ASSERT_EQ(boxes.Boxes.size(), 1u);
            EXPECT_EQ(boxes.Boxes[0].Text, QString::fromLatin1(c.Box));
            EXPECT_EQ(boxes.Boxes[0].Title, QString::fromLatin1(c.Title));
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(boxes.Boxes.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
        }
    }
}

TEST(AddMPGradientDialogTest, PresetItemAndRangeBoxesDriveTheEditor)
{
    TAddMPGradientDialog dialog;
    dialog.SetValueRange(trv::TValueRange::Create(-5, 25.5));
    EXPECT_EQ(dialog.FullRangeLabel()->text(), QStringLiteral("-5.000 - 25.500"));
    TMPGradItem item;
    item.Min = 2;
    item.Max = 12;
    // The second stop is half transparent (alpha 0x80), so the comparison below also covers the
    // alpha passing through the editor.
    item.Stops = {trv::TColorStop(0xFFFF0000, 0), trv::TColorStop(0x800000FF, 1)};
    dialog.SetData(item);
    EXPECT_EQ(dialog.MinEdit()->text(), QStringLiteral("2.000"));
    EXPECT_EQ(dialog.MaxEdit()->text(), QStringLiteral("12.000"));
    EXPECT_DOUBLE_EQ(dialog.Min(), 2);
    EXPECT_DOUBLE_EQ(dialog.Max(), 12);
    const trw::TGradientEditor* editor = dialog.GradEditFrame()->GradEdit();
    EXPECT_DOUBLE_EQ(editor->ValueRange().Min, 2);
    EXPECT_DOUBLE_EQ(editor->ValueRange().Max, 12);
    const trv::TColorStops stops = dialog.Stops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_TRUE(stops[0].Equals(item.Stops[0]));
    EXPECT_TRUE(stops[1].Equals(item.Stops[1]));

    // The editor and the getter treat bad text differently: the editor stays at the last good
    // maximum, 12, while Max() converts the edit's text when called and throws.
    dialog.MaxEdit()->setText(QStringLiteral("not a number"));
    EXPECT_DOUBLE_EQ(editor->ValueRange().Max, 12);
    EXPECT_THROW(dialog.Max(), trv::EConvertError);
}

TEST(AddColorClassDialogTest, DoubleClickOnTheLabelFillsItFromTheRange)
{
    struct Case
    {
        Qt::KeyboardModifiers Keys;
        const char* Label;
    };
    // Control swaps "to" for a dash and Shift adds a decimal place. Alt turns the bounds into
    // whole percentages, and there Shift has no effect: all three keys together give "0% - 10%",
    // not "0.0% - 10.0%".
    const Case cases[] = {
        {Qt::NoModifier, "0.0 to 10.0"},
        {Qt::ControlModifier, "0.0 - 10.0"},
        {Qt::ShiftModifier, "0.00 to 10.00"},
        {Qt::AltModifier, "0% to 10%"},
        {Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, "0% - 10%"},
    };
    TAddColorClassDialog dialog;
    dialog.show();
    dialog.SetMin(0);
    dialog.SetMax(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Emptied first, so that the text found afterwards comes from this double click and not
        // from the case before.
        dialog.SetClassLabel(QString());
        QTest::mouseDClick(dialog.ClassLabelEdit(), Qt::LeftButton, c.Keys, QPoint(5, 5));
        EXPECT_EQ(dialog.ClassLabel(), QString::fromLatin1(c.Label));
    }
    // Without a range there is nothing to fill in.
    dialog.MaxEdit()->clear();
    // A text that is already there shows that the double click leaves the label alone, where an
    // empty label couldn't tell this from being cleared.
    dialog.SetClassLabel(QStringLiteral("kept"));
    QTest::mouseDClick(dialog.ClassLabelEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog.ClassLabel(), QStringLiteral("kept"));
}

TEST(AddColorClassDialogTest, OKNeedsBothBoundsAndTheSwatchTakesTheChosenColour)
{
    gpntest::TMsgBoxLog boxes;
    gpntest::TDialogScript script;
    // Queued before the click on the swatch. The step splits 0x7F00FF00 into the colour (0, 255,
    // 0) and the opacity 0x7F, and the dialog must put both back together.
    script.ChooseColor(0x7F00FF00);
    TAddColorClassDialog dialog;
    dialog.SetValueRange(trv::TValueRange::Create(0, 1));
    EXPECT_EQ(dialog.FullRangeLabel()->text(), QStringLiteral("0.000 - 1.000"));
    dialog.show();
    dialog.SetClassColor(0xFF000000);
    QTest::mouseClick(dialog.ColorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.ClassColor(), 0x7F00FF00u);

    dialog.MinEdit()->setText(QStringLiteral("1"));
    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Please enter the min and max range for the color class."));
    EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Range"));
    EXPECT_TRUE(dialog.isVisible());
    dialog.MaxEdit()->setText(QStringLiteral("2.5"));
    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    // Still the one box from the first press: the log spans both presses, so an unchanged count
    // means the second raised nothing.
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Max(), 2.5);
}

TEST(AddBasicPaletteColorDialogTest, ColourChoiceCancelAndOK)
{
    gpntest::TDialogScript script;
    // The steps are used in order: the first click on the swatch meets the cancel, the second the
    // colour.
    script.Then([](QDialog&) { return int(QDialog::Rejected); }).ChooseColor(0xFF102030);
    TAddBasicPaletteColorDialog dialog;
    dialog.show();
    dialog.SetPalColor(0xFF000000);
    QTest::mouseClick(dialog.ColorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.PalColor(), 0xFF000000u) << "a cancelled choice changes nothing";
    QTest::mouseClick(dialog.ColorButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.PalColor(), 0xFF102030u);
    QTest::keyClicks(dialog.LabelEdit(), QStringLiteral("Wet"));
    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PalLabel(), QStringLiteral("Wet"));
}

} // namespace
