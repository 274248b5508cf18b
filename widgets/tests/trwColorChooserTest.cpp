/*
 * Tests choosing a colour from the parts up to the whole: the two-dimensional colour field, the
 * dialog around it, the chooser object that hosts call, and the named colour lists kept in XML.
 * The field, the slider and the edits show one colour in different forms, so many tests change one
 * of them and read the others. Where a host would open a modal dialog, a runner drives the real
 * dialog's controls and returns its result, while message boxes are recorded and answered. Results
 * reach the chooser or the list file only after OK.
 */
#include "trwColorChooser.h"
#include "trvColor32Button.h"
#include "trvColorSelector.h"
#include "trvGradientEditor.h"
#include "trwColorChooseList.h"
#include "trwColorChooserDialog.h"
#include "trwColorChooserNewList.h"

#include "MouseHelpers.h"
#include "TestScreens.h"
#include "TestSupport.h"
#include "TestUserTexts.h"
#include "trvGR32Utils.h"
#include "trvGraphics.h"
#include "trvMessageBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace trw;
using namespace trv;

namespace {

// Records message boxes and answers them with a fixed button.
struct TBoxRecorder
{
    // The handler keeps a pointer to this recorder, so a recorder must stay where it was built and
    // not be copied or moved.
    explicit TBoxRecorder(uint32_t Answer = IDOK)
        : Scope([this, Answer](const TMsgBoxRequest& R) {
              Boxes.push_back(R);
              return Answer;
          })
    {}
    std::vector<TMsgBoxRequest> Boxes;
    // Declared after Boxes, so it is built last and destroyed first, and the handler cannot write
    // to a vector that is gone.
    TMsgBoxPresenterScope Scope;
};

TEST(ColorSelectorTest, ColourPlacesFollowTheMode)
{
    TColorSelector field;
    field.resize(100, 100);
    // In this mode the slider value is the saturation and the point holds lightness across and hue
    // down. Red has hue 0, saturation 1 and lightness 0.5, hence value 1 and point (0.5, 0).
    field.SetColorValueType(cvSaturation);
    field.SetSelectedColor(0xFFFF0000);
    EXPECT_FLOAT_EQ(field.ColorValue(), 1.0f);
    EXPECT_NEAR(field.SelectedPoint().x(), 0.5, 1e-6); // lightness
    EXPECT_NEAR(field.SelectedPoint().y(), 0.0, 1e-6); // hue

    int changes = 0;
    field.OnChange = [&](void*) { ++changes; };
    // Changing the mode moves the same colour to new places: hue becomes the value and the point
    // turns from (0.5, 0) into (1, 0.5).
    field.SetColorValueType(cvHue);
    // At least one call is required. How many a mode change makes is left open.
    EXPECT_GE(changes, 1);
    EXPECT_NEAR(field.SelectedPoint().x(), 1.0, 1e-6); // saturation
    EXPECT_NEAR(field.SelectedPoint().y(), 0.5, 1e-6); // lightness
    EXPECT_EQ(field.SelectedColor(), 0xFFFF0000u);
    EXPECT_EQ(field.SelectedVclColor(), clRed);

    field.SetColorValueType(cvLuminosity);
    // In the third mode the value is the lightness, which is 0.5 for pure red.
    EXPECT_FLOAT_EQ(field.ColorValue(), 0.5f);
    EXPECT_EQ(field.SelectedColor(), 0xFFFF0000u);
}

TEST(ColorSelectorTest, OnlyARealChangeFires)
{
    TColorSelector field;
    field.SetColorValueType(cvSaturation);
    field.SetSelectedColor(0xFFFF0000);
    int changes = 0;
    field.OnChange = [&](void*) { ++changes; };
    field.SetSelectedColor(0xFFFF0000);
    // The value is already 1 for red in saturation mode, so setting it again must stay silent.
    field.SetColorValue(1.0f);
    EXPECT_EQ(changes, 0);
    // Same point (hue 0, lightness 0.5), other saturation: the slider's part.
    field.SetSelectedColor(TColorConvert::HSLtoARGB(0, 0.5f, 0.5f));
    EXPECT_EQ(changes, 1);
    // The tolerance is needed because the colour passes through 8-bit channels. With 191 and 64,
    // for example, the saturation comes back as 127 / 255 = 0.498.
    EXPECT_NEAR(field.ColorValue(), 0.5f, 0.01f);
    // Setting a point fires even when it is the current one, unlike setting a colour or a value.
    field.SetSelectedPoint(field.SelectedPoint()); // no comparison
    EXPECT_EQ(changes, 2);
}

TEST(ColorSelectorTest, FieldShowsTheColoursAndTheMouseSelects)
{
    TColorSelector field;
    field.resize(200, 100);
    field.SetColorValue(0); // hue mode, red: saturation across, lightness down
    const QImage image = field.Render();
    // Lightness grows downwards, so the top row is black whatever the saturation. Row 50 of 100
    // has lightness 0.5, which at saturation 0 is the grey 0x80.
    EXPECT_EQ(image.pixel(50, 0), 0xFF000000u);  // lightness 0: black
    EXPECT_EQ(image.pixel(0, 50), 0xFF808080u);  // saturation 0: grey
    const QRgb saturated = image.pixel(199, 50); // nearly full saturation
    // Column 199 of 200 has saturation 0.995, which gives a red of about 254 and a green near 0,
    // so the limits are not exact.
    EXPECT_GT(qRed(saturated), 250);
    EXPECT_LT(qGreen(saturated), 5);

    field.show();
    QTest::mousePress(&field, Qt::LeftButton, {}, QPoint(50, 25));
    // The point is the position divided by the size: 50 / 200 and 25 / 100 both give 0.25.
    EXPECT_NEAR(field.SelectedPoint().x(), 0.25, 1e-9);
    EXPECT_NEAR(field.SelectedPoint().y(), 0.25, 1e-9);
    QTest::mouseMove(&field, QPoint(250, -10)); // dragged off the field: clamped
    EXPECT_NEAR(field.SelectedPoint().x(), 1.0, 1e-9);
    EXPECT_NEAR(field.SelectedPoint().y(), 0.0, 1e-9);
    QTest::mouseRelease(&field, Qt::LeftButton, {}, QPoint(250, -10));
    QTest::mouseMove(&field, QPoint(10, 10));
    // After the release a move no longer selects, so the point stays at the right edge.
    EXPECT_NEAR(field.SelectedPoint().x(), 1.0, 1e-9);
}

TEST(ColorSelectorTest, ShowingTheFieldFiresOnceAndMarginsShrinkTheArea)
{
    TColorSelector field;
    field.resize(120, 80);
    int changes = 0;
    field.OnChange = [&](void*) { ++changes; };
    field.show();
    // The first showing reports the current colour once. Hiding and showing again must not repeat
    // it.
    EXPECT_EQ(changes, 1);
    field.hide();
    field.show();
    EXPECT_EQ(changes, 1);

    field.SetMargin(10);
    // The margin comes off every side: 120 - 20 = 100 and 80 - 20 = 60.
    EXPECT_EQ(field.DrawArea(), QRect(10, 10, 100, 60));
    field.SetColorValue(0);
    field.SetSelectedPoint(QPointF(0.5, 0.5));
    const QImage image = field.Render();
    // Outside the area the control's background; inside the colours.
    EXPECT_EQ(image.pixel(3, 40), field.palette().color(field.backgroundRole()).rgb());
    EXPECT_EQ(image.pixel(30, 10), 0xFF000000u); // top row of the area: lightness 0
    QTest::mousePress(&field, Qt::LeftButton, {}, QPoint(35, 25));
    // Positions count from the corner of the drawn area: (35 - 10) / 100 and (25 - 10) / 60 both
    // give 0.25.
    EXPECT_NEAR(field.SelectedPoint().x(), 0.25, 1e-9);
    EXPECT_NEAR(field.SelectedPoint().y(), 0.25, 1e-9);
    QTest::mouseRelease(&field, Qt::LeftButton, {}, QPoint(35, 25));
}

// Holds a dialog with the opacity option and no list file. Its tests work the controls directly
// and never run it modally. The three helpers split the selected colour into channels, so one
// channel can be checked apart from the others.
class ColorChooserDialogTest : public ::testing::Test
{
protected:
    int Red() const { return ColorRed(Dialog.SelectedColor()); }
    int Green() const { return ColorGreen(Dialog.SelectedColor()); }
    int Blue() const { return ColorBlue(Dialog.SelectedColor()); }

    TColorChooserDialog Dialog{QString(), {cdoOpacity}};
};

TEST_F(ColorChooserDialogTest, FormAndStartingState)
{
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Color"));
    EXPECT_EQ(Dialog.size(), QSize(756, 590));
    EXPECT_EQ(Dialog.Selector()->ColorValueType(), cvSaturation);
    // Bold marks the current mode. Label 0 stands for hue and label 1 for saturation, the mode the
    // dialog starts in.
    EXPECT_TRUE(Dialog.ModeLabel(1)->font().bold());
    EXPECT_FALSE(Dialog.ModeLabel(0)->font().bold());
    EXPECT_EQ(Dialog.OKButton()->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(Dialog.OKButton()->isDefault());
    ASSERT_EQ(Dialog.BasicColors().size(), 50u);
    // Swatches 14 and 18 have the same colour, so a swatch is identified by its index and not by
    // its colour.
    EXPECT_EQ(Dialog.BasicColors()[14], Dialog.BasicColors()[18]);
    EXPECT_EQ(Dialog.BasicColors()[49], ColorFromRGB(0xBC, 0x8F, 0x8F));
}

TEST_F(ColorChooserDialogTest, RedEditTextsAreClampedOrIgnored)
{
    Dialog.SetSelectedColor(ColorFromRGB(10, 20, 30));
    struct Case
    {
        QString Text;
        int Red;
    };
    // The order of the rows matters: the last two texts are ignored, so they must leave the 77 set
    // by the row before them.
    const Case cases[] = {{QStringLiteral("300"), 255},
                          {QStringLiteral("-5"), 0},
                          {QStringLiteral("77"), 77},
                          {QString(), 77},
                          {QStringLiteral("x1"), 77}};
    for (const Case& c : cases) {
        Dialog.RedEdit()->setText(c.Text);
        EXPECT_EQ(Red(), c.Red) << c.Text.toStdString();
        // An edit for one channel must leave the other two alone, also when its text is clamped or
        // ignored.
        EXPECT_EQ(Green(), 20);
        EXPECT_EQ(Blue(), 30);
    }
}

TEST_F(ColorChooserDialogTest, HexAndHslEditsSetTheColour)
{
    QTest::keyClicks(Dialog.HexEdit(), QString()); // focus only
    Dialog.HexEdit()->setText(QStringLiteral("#0080ff"));
    EXPECT_EQ(Red(), 0);
    EXPECT_EQ(Green(), 128);
    EXPECT_EQ(Blue(), 255);
    // The edit rewrites what was typed in upper case, and the channel edits follow it.
    EXPECT_EQ(Dialog.HexEdit()->text(), QStringLiteral("#0080FF"));
    EXPECT_EQ(Dialog.RedEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(Dialog.GreenEdit()->text(), QStringLiteral("128"));

    // Five digits, seven digits and digits that are not hexadecimal are all refused, and the
    // colour keeps its last valid value.
    for (const char* bad : {"#12345", "0080FF1", "#GG0000"}) {
        Dialog.HexEdit()->setText(QString::fromLatin1(bad));
        EXPECT_EQ(Blue(), 255) << bad;
        EXPECT_EQ(Green(), 128) << bad;
    }

    // Lightness 0.5, saturation 1, hue 0: red; values beyond 1 are clamped.
    Dialog.SetSelectedColor(ColorFromRGB(64, 128, 64));
    // The starting colour (64, 128, 64) has hue 120 degrees, saturation 1/3 and lightness about
    // 0.38, so each of the three edits has something to change.
    Dialog.HueEdit()->setText(QStringLiteral("0"));
    Dialog.SaturationEdit()->setText(QStringLiteral("7"));
    Dialog.LightnessEdit()->setText(QStringLiteral("0.5"));
    EXPECT_EQ(Dialog.SelectedColor(), clRed);
    EXPECT_EQ(Dialog.HexEdit()->text(), QStringLiteral("#FF0000"));
    // The 7 typed above was clamped to 1, and the edit shows the value in use, not the text that
    // was entered.
    EXPECT_EQ(Dialog.SaturationEdit()->text(), QStringLiteral("1.00"));
}

TEST_F(ColorChooserDialogTest, ValueSliderAndModeLabels)
{
    Dialog.show();
    Dialog.SetSelectedColor(clRed);
    // Saturation mode: red has saturation 1, the slider's top.
    EXPECT_EQ(Dialog.ValueSlider()->value(), 0);
    // The slider runs backwards: 0 stands for the value 1 and 255 for the value 0. Lightness stays
    // at 0.5, and 127.5 rounds to 128 in each channel.
    Dialog.ValueSlider()->setValue(255); // saturation 0: grey
    EXPECT_EQ(Dialog.SelectedColor(), ColorFromRGB(128, 128, 128));

    // A click on a mode label does what SetColorValueType() does for the field, and also moves the
    // bold mark.
    QTest::mouseClick(Dialog.ModeLabel(0), Qt::LeftButton);
    EXPECT_EQ(Dialog.Selector()->ColorValueType(), cvHue);
    EXPECT_TRUE(Dialog.ModeLabel(0)->font().bold());
    EXPECT_FALSE(Dialog.ModeLabel(1)->font().bold());
    EXPECT_EQ(Dialog.ModeLabel(0)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Labels stand left to right, 8 pixels apart.
    EXPECT_EQ(Dialog.ModeLabel(1)->x(), Dialog.ModeLabel(0)->width() + 8);
}

TEST_F(ColorChooserDialogTest, BasicSwatchClickSelectsItsColourAndTheSwatchShowsIt)
{
    Dialog.show();
    QTest::mouseClick(Dialog.BasicColorSwatch(19), Qt::LeftButton); // FFA500
    EXPECT_EQ(Dialog.SelectedColor(), ColorFromRGB(0xFF, 0xA5, 0x00));
    EXPECT_EQ(Dialog.HexEdit()->text(), QStringLiteral("#FFA500"));
    const QImage swatch = Dialog.CurrentSwatch()->grab().toImage();
    // The middle is sampled to stay clear of the edges of the swatch.
    const QRgb centre = swatch.pixel(swatch.width() / 2, swatch.height() / 2);
    EXPECT_EQ(qRed(centre), 0xFF);
    EXPECT_EQ(qGreen(centre), 0xA5);
    EXPECT_EQ(qBlue(centre), 0x00);
}

TEST_F(ColorChooserDialogTest, OpacityIsKeptToAByte)
{
    // When the slider already stands at the bound it does not move, so the
    // edit keeps the typed text and the result is read from it.
    struct Case
    {
        // Start is set before the text is typed, because the outcome depends on whether the slider
        // has to move. The other fields are the typed text, the edit's text afterwards, the
        // resulting opacity and the slider's position.
        uint8_t Start;
        QString Text;
        QString EditAfter;
        int Opacity;
        int Slider;
    };
    // In the last row the text holds no number: the slider stays at 128, but the dialog's result
    // reads as 255.
    const Case cases[] = {
        {255, QStringLiteral("128"), QStringLiteral("128"), 128, 128},
        {255, QStringLiteral("300"), QStringLiteral("300"), 255, 255}, // not 300 mod 256 = 44
        {255, QStringLiteral("511"), QStringLiteral("511"), 255, 255}, // not 255 by chance of the bits
        {0, QStringLiteral("-5"), QStringLiteral("-5"), 0, 0},
        {0, QStringLiteral("-200"), QStringLiteral("-200"), 0, 0},     // not 56
        {128, QStringLiteral("300"), QStringLiteral("255"), 255, 255}, // the moving slider rewrites it
        {128, QStringLiteral("abc"), QStringLiteral("abc"), 255, 128},
    };
    for (const Case& c : cases) {
        // Setting the opacity first makes each row independent of the one before.
        Dialog.SetSelectedOpacity(c.Start);
        Dialog.OpacityEdit()->setText(c.Text);
        const std::string label = std::to_string(c.Start) + " " + c.Text.toStdString();
        EXPECT_EQ(Dialog.OpacityEdit()->text(), c.EditAfter) << label;
        // The cast makes a failure print a number, where a byte would be printed as a character.
        EXPECT_EQ(int(Dialog.SelectedOpacity()), c.Opacity) << label;
        EXPECT_EQ(Dialog.OpacitySlider()->value(), c.Slider) << label;
    }
    Dialog.SetSelectedOpacity(40);
    EXPECT_EQ(Dialog.OpacityEdit()->text(), QStringLiteral("40"));
    EXPECT_EQ(Dialog.SelectedOpacity(), 40);
}

TEST(ColorChooserTest, FactoryDefaultsAndColor32)
{
    IColorChooserPtr chooser = TColorChooserFactory::GetObject();
    EXPECT_EQ(chooser->GetColor(), clBlue);
    EXPECT_EQ(chooser->GetOpacity(), 255);
    EXPECT_TRUE(chooser->GetOptions().IsEmpty());
    // The 32-bit form is alpha, red, green, blue from the top byte down, so opaque blue is
    // 0xFF0000FF.
    EXPECT_EQ(chooser->GetColor32(), 0xFF0000FFu);
    chooser->SetColor32(0x80112233);
    // 0x80112233 splits into the opacity 0x80 and the channels 0x11, 0x22 and 0x33.
    EXPECT_EQ(chooser->GetColor(), ColorFromRGB(0x11, 0x22, 0x33));
    EXPECT_EQ(chooser->GetOpacity(), 0x80);

    IColorChooserPtr withBoth = TColorChooserFactory::GetObject(clBtnFace, {cdoOpacity});
    EXPECT_TRUE(withBoth->GetOptions().Contains(cdoOpacity));
    // A system colour is resolved from the palette.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    EXPECT_EQ(withBoth->GetColor32(), Color32(face.red(), face.green(), face.blue()));
    // Each call makes an object of its own, so two hosts do not share a choice.
    EXPECT_NE(TColorChooserFactory::GetObject(), TColorChooserFactory::GetObject());
}

TEST(ColorChooserTest, ExecuteTakesTheChoiceOnlyOnOK)
{
    IColorChooserPtr chooser = TColorChooserFactory::GetObject(clGreen, {cdoOpacity});
    chooser->SetOpacity(99);
    bool sawOpacityPanel = false;
    {
        // The block ends this runner before the next one is installed for the cancelled run.
        TModalDialogRunnerScope runner([&](QDialog& D) {
            // A cast to a reference throws when another kind of dialog was opened, so the test
            // cannot go on with the wrong one.
            auto& dialog = dynamic_cast<TColorChooserDialog&>(D);
            EXPECT_EQ(dialog.SelectedColor(), clGreen);
            EXPECT_EQ(dialog.SelectedOpacity(), 99);
            // A child reports itself visible only while its window is shown, so the panel is
            // checked after this call.
            dialog.show();
            sawOpacityPanel = dialog.OpacityPanel()->isVisible();
            QTest::mouseClick(dialog.BasicColorSwatch(4), Qt::LeftButton); // red
            dialog.OpacitySlider()->setValue(255);
            dialog.OpacityEdit()->setText(QStringLiteral("300")); // the slider stays at 255
            QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_TRUE(chooser->Execute());
    }
    EXPECT_TRUE(sawOpacityPanel);
    EXPECT_EQ(chooser->GetColor(), clRed);
    EXPECT_EQ(int(chooser->GetOpacity()), 255); // clamped, not wrapped to 44
    EXPECT_EQ(chooser->GetColor32(), 0xFFFF0000u);

    TModalDialogRunnerScope cancel([&](QDialog& D) {
        auto& dialog = dynamic_cast<TColorChooserDialog&>(D);
        // The click changes the colour inside the dialog. Cancelling must leave the chooser with
        // the red taken in the first run.
        QTest::mouseClick(dialog.BasicColorSwatch(6), Qt::LeftButton);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_FALSE(chooser->Execute());
    EXPECT_EQ(chooser->GetColor(), clRed);
}

TEST(ColorChooserTest, WithoutTheOpacityOptionTheGivenOpacityComesBack)
{
    IColorChooserPtr chooser = TColorChooserFactory::GetObject(clGreen);
    chooser->SetOpacity(42);
    TModalDialogRunnerScope runner([&](QDialog& D) {
        auto& dialog = dynamic_cast<TColorChooserDialog&>(D);
        dialog.show();
        EXPECT_FALSE(dialog.OpacityPanel()->isVisible());
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_TRUE(chooser->Execute());
    // The opacity that came in is handed back unchanged although the dialog offered no way to edit
    // it.
    EXPECT_EQ(chooser->GetOpacity(), 42);
    EXPECT_EQ(chooser->GetColor(), clGreen);
}

TEST(ColorChooseListDbTest, LoadsListsAndSkipsBadOnes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mycolors.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The root's name is free, and so is the name of a colour's element, as "c" shows. The list
    // "Broken" has a colour without blue and is dropped whole, "other" is not taken, and the list
    // without a name is kept, which leaves two.
    f.write(
        "<?xml version=\"1.0\"?>\n<anything>"
        "<mycolors name=\"Sea\"><color r=\"0\" g=\"128\" b=\"255\"/><c r=\"257\" g=\"1\" b=\"2\"/></mycolors>"
        "<mycolors name=\"Broken\"><color r=\"1\" g=\"2\"/></mycolors>"
        "<other><color r=\"x\" g=\"2\" b=\"3\"/></other>"
        "<mycolors><color r=\"9\" g=\"9\" b=\"9\"/></mycolors>"
        "</anything>");
    // Closing writes out what is buffered, so the store finds the complete text.
    f.close();

    TColorChooseListDb db;
    // This entry must be gone after loading, which replaces the contents and does not add to them.
    db.Add(QStringLiteral("stale"));
    db.LoadFromFile(file);
    ASSERT_EQ(db.Count(), 2);
    EXPECT_EQ(db.Item(0)->Name(), QStringLiteral("Sea"));
    ASSERT_EQ(db.Item(0)->size(), 2u);
    EXPECT_EQ((*db.Item(0))[0], ColorFromRGB(0, 128, 255));
    EXPECT_EQ((*db.Item(0))[1], ColorFromRGB(1, 1, 2)); // low 8 bits of 257
    EXPECT_EQ(db.Item(1)->Name(), QString());

    // Round trip through the file format.
    const QString copy = dir.filePath(QStringLiteral("copy.xml"));
    // The store saves what it holds, so the dropped list is not written again.
    db.SaveToFile(copy);
    TColorChooseListDb again;
    again.LoadFromFile(copy);
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Item(0)->Name(), QStringLiteral("Sea"));
    EXPECT_EQ(*again.Item(0), *db.Item(0));
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The saved file has a fixed form, with "list" as the root and "color" elements, however free
    // the loaded one was.
    EXPECT_TRUE(text.contains("<list>")) << text.constData();
    EXPECT_TRUE(text.contains("<mycolors name=\"Sea\">")) << text.constData();
    EXPECT_TRUE(text.contains("<color r=\"0\" g=\"128\" b=\"255\"/>")) << text.constData();

    // Missing, empty or unparsable files leave an empty store.
    for (const QString& name :
         {QString(), dir.filePath(QStringLiteral("none.xml")), file + QStringLiteral("x")}) {
        // The third name has no file behind it yet. The file is created further down, with XML
        // that breaks off.
        again.LoadFromFile(name);
        EXPECT_EQ(again.Count(), 0);
    }
    QFile junk(file + QStringLiteral("x"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<list><mycolors");
    junk.close();
    again.LoadFromFile(file + QStringLiteral("x"));
    EXPECT_EQ(again.Count(), 0);
}

// A list named with characters XML cannot hold is read back as it was, and
// the lists after it with it.
TEST(ColorChooseListDbTest, EveryNameReadsBackAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mycolors.xml"));
    for (const auto& c : trvtest::UserTexts()) {
        SCOPED_TRACE(c.What);
        TColorChooseListDb db;
        // Add() returns the new list, so its colour can be appended in the same statement.
        db.Add(c.Text)->push_back(ColorFromRGB(1, 2, 3));
        db.Add(QStringLiteral("after"));
        // Every round saves to the same path, so finding exactly two lists also shows that the
        // previous contents were replaced.
        db.SaveToFile(file);
        TColorChooseListDb again;
        again.LoadFromFile(file);
        ASSERT_EQ(again.Count(), 2);
        EXPECT_EQ(again.Item(0)->Name(), c.Text);
        EXPECT_EQ(*again.Item(0), *db.Item(0));
        EXPECT_EQ(again.Item(1)->Name(), QStringLiteral("after"));
    }
}

// Answers the new-list dialog with a name.
TModalDialogRunner NameTheList(const QString& Name)
{
    // The name is copied into the runner, which is called after this function has returned.
    return [Name](QDialog& D) {
        auto& dialog = dynamic_cast<TColorChooserNewList&>(D);
        dialog.NameEdit()->setText(Name);
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton); // "&OK" comes first
        return dialog.result();
    };
}

TEST(ColorChooserListsTest, NewListNeedsAName)
{
    TBoxRecorder boxes;
    TColorChooserNewList dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New list"));
    // A name made of blanks counts as empty, because the name is trimmed before it is judged.
    dialog.NameEdit()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Please specify a name."));
    EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Name"));
    // After the refusal the dialog is not accepted, so the same dialog can take a second attempt.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.NameEdit()->setText(QStringLiteral("  Warm "));
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ColorListName(), QStringLiteral("Warm"));
}

TEST(ColorChooserListsTest, ListsLiveOnlyWhileTheDialogIsOpenWithoutAFile)
{
    // Yes is the answer to each box here, including the question asked before a list is deleted.
    TBoxRecorder boxes(IDYES);
    TColorChooserDialog dialog(QString(), {});
    dialog.show();
    ASSERT_NE(dialog.MyColorListDb(), nullptr);
    EXPECT_EQ(dialog.MyColorsCombo()->count(), 0);

    QTest::mouseClick(dialog.AddColorButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Please create and select a color list."));
    EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Color list"));

    {
        // The runner lives just for this block, in which the new-list dialog is opened from the
        // chooser.
        TModalDialogRunnerScope runner(NameTheList(QStringLiteral("Warm")));
        dialog.AddListAction()->trigger();
    }
    ASSERT_EQ(dialog.MyColorsCombo()->count(), 1);
    // The new list becomes the current one, so colours can be added to it straight away.
    EXPECT_EQ(dialog.MyColorsCombo()->currentText(), QStringLiteral("Warm"));

    dialog.SetSelectedColor(ColorFromRGB(255, 165, 0));
    QTest::mouseClick(dialog.AddColorButton(), Qt::LeftButton);
    dialog.SetSelectedColor(clBlue);
    QTest::mouseClick(dialog.AddColorButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.ColorListBox()->count(), 2);
    EXPECT_EQ(dialog.ColorListBox()->item(0)->text(), QStringLiteral("R=255, G=165, B=0"));
    EXPECT_EQ(dialog.ColorListBox()->visualItemRect(dialog.ColorListBox()->item(0)).height(), 24);

    // Clicking a line selects its colour; Delete removes the selected line.
    QListWidget* box = dialog.ColorListBox();
    // Item rectangles are in the viewport's coordinates, and the viewport is the widget that
    // receives the mouse.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(0)).center());
    EXPECT_EQ(dialog.SelectedColor(), ColorFromRGB(255, 165, 0));
    // The click selected the first line, so that line goes and the blue one moves up to index 0.
    QTest::mouseClick(dialog.DeleteColorButton(), Qt::LeftButton);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->item(0)->text(), QStringLiteral("R=0, G=0, B=255"));

    // Deleting the only list leaves both lists empty.
    boxes.Boxes.clear();
    dialog.DeleteListAction()->trigger();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Delete color list?"));
    EXPECT_EQ(dialog.MyColorsCombo()->count(), 0);
    EXPECT_EQ(box->count(), 0);
    // With its only list gone the dialog is back at the start, and adding a colour brings the same
    // message again.
    QTest::mouseClick(dialog.AddColorButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("Please create and select a color list."));

    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // No file configured: nothing was written to the user's folders.
    EXPECT_TRUE(QDir(trvtest::UserHome()).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
}

TEST(ColorChooserListsTest, AFileIsReadOnShowAndWrittenOnlyOnOK)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mine.xml"));
    TColorChooseListDb seed;
    seed.Add(QStringLiteral("One"))->push_back(clRed);
    seed.Add(QStringLiteral("Two"))->push_back(clLime);
    seed.SaveToFile(file);

    TBoxRecorder boxes(IDNO);
    {
        // The dialog lives in a block of its own, so it is destroyed before the file is read again
        // and could not write to it later.
        TColorChooserDialog dialog(file, {});
        dialog.show();
        ASSERT_EQ(dialog.MyColorsCombo()->count(), 2);
        EXPECT_EQ(dialog.ColorListBox()->item(0)->text(), QStringLiteral("R=255, G=0, B=0"));
        // Choosing another list fills the box with that list's colours, here the single lime one.
        dialog.MyColorsCombo()->setCurrentIndex(1);
        EXPECT_EQ(dialog.ColorListBox()->item(0)->text(), QStringLiteral("R=0, G=255, B=0"));
        dialog.DeleteListAction()->trigger(); // answered No
        EXPECT_EQ(dialog.MyColorsCombo()->count(), 2);
        // The colour goes into "Two" in memory. After the cancel the file must still hold one
        // colour there.
        QTest::mouseClick(dialog.AddColorButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    }
    TColorChooseListDb check;
    check.LoadFromFile(file);
    EXPECT_EQ(check.Item(1)->size(), 1u); // cancelled: not saved

    TColorChooserDialog dialog(file, {});
    dialog.show();
    dialog.MyColorsCombo()->setCurrentIndex(1);
    QTest::mouseClick(dialog.AddColorButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
    // Loading into the same store replaces its contents. The second list now has 2 colours, the
    // lime one and the one added before OK.
    check.LoadFromFile(file);
    EXPECT_EQ(check.Item(1)->size(), 2u);
}

} // namespace

namespace {

// The way hosts wire a swatch button and a gradient editor to the chooser.
TEST(ColorChooserHostTest, SwatchAndGradientStopTakeTheChosenColour)
{
    // This one runner serves both hosts below, so each of them receives swatch 26 with opacity
    // 128, which is 0x801E90FF.
    TModalDialogRunnerScope runner([](QDialog& D) {
        auto& dialog = dynamic_cast<TColorChooserDialog&>(D);
        dialog.show();
        QTest::mouseClick(dialog.BasicColorSwatch(26), Qt::LeftButton); // 1E90FF
        dialog.OpacityEdit()->setText(QStringLiteral("128"));
        QTest::mouseClick(dialog.OKButton(), Qt::LeftButton);
        return dialog.result();
    });
    auto choose = [](TColor32& Color) {
        IColorChooserPtr chooser = TColorChooserFactory::GetObject(TColorChooserDialogOptions{cdoOpacity});
        chooser->SetColor32(Color);
        // When the dialog is cancelled the caller's colour stays as it was.
        if (chooser->Execute())
            Color = chooser->GetColor32();
    };

    TColor32Button button;
    button.OnClick = [&](void*) {
        // The colour is copied out and set back through the setter, so the button repaints and
        // reports the change in its usual way.
        TColor32 c = button.SelectedColor();
        choose(c);
        button.SetSelectedColor(c);
    };
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button.SelectedColor(), 0x801E90FFu);
    // Lower-right triangle: the colour made opaque.
    EXPECT_EQ(button.Render().pixel(46, 20), 0xFF1E90FFu);

    TGradientEditor editor;
    editor.resize(102, 30);
    editor.SetOptions({geoShowGrabbers, geoAddOnDblClick});
    // The handler changes the colour in place, and the editor takes the new value for the stop
    // that was hit.
    editor.OnQueryGrabberColor = [&](void*, TColor32& c) { choose(c); };
    editor.show();
    TGrabber* stop = editor.Add(0xFFFF0000, 0.5);
    editor.Add(0xFF0000FF, 1);
    // The click lands in the middle of an existing stop, so it asks for that stop's colour even
    // though a double click may also add stops.
    trwtest::DoubleClick(&editor, stop->GetUnselectedRect().center());
    EXPECT_EQ(stop->Color(), 0x801E90FFu);
    // The stop at 0.5 lies before the one at 1, so it is the first in the gradient, which must
    // carry the new colour too.
    EXPECT_EQ(editor.GetGradient()->GetStops()[0].Color, 0x801E90FFu);
}

// Gives each test one screen setup as its parameter. It needs no shared state, since the dialog is
// built in the test itself.
class ColorChooserScreen : public ::testing::TestWithParam<trvtest::TScreenSetup>
{
};

// The chooser (with its opacity row, its tallest form) fits a small screen,
// and OK and Cancel can be clicked there.
TEST_P(ColorChooserScreen, FitsAndItsButtonsCanBeClicked)
{
    // When the helper returns true there is nothing left to check here. Otherwise the test goes on
    // with the present screen.
    if (trvtest::RanOnScreen(GetParam()))
        return;
    // Either button closes the dialog, so each one is tried on a dialog of its own.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TColorChooserDialog dialog(QString(), TColorChooserDialogOptions{cdoOpacity});
        dialog.show();
        // Sizes are read after the window is exposed, when the layout has been applied.
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&dialog));
        trvtest::ExpectFitsScreen(dialog);
        // Nothing squeezed under another: the content has its minimum room.
        const QSize least = dialog.layout()->minimumSize();
        // Fitting the screen is not enough: a dialog forced below its layout's minimum would have
        // overlapping controls.
        EXPECT_TRUE(dialog.width() >= least.width() && dialog.height() >= least.height())
            << dialog.width() << "x" << dialog.height() << " for a content of at least " << least.width()
            << "x" << least.height();
        trvtest::ExpectReachable(*dialog.OKButton());
        trvtest::ExpectReachable(*dialog.CancelButton());
        QPushButton* button = ok ? dialog.OKButton() : dialog.CancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

// Creates one run of the test for each entry in SmallScreens, so a new entry there is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(Screens, ColorChooserScreen, ::testing::ValuesIn(trvtest::SmallScreens));

} // namespace
