/*
 * Drives the form for adding or editing a place as a user does, with key presses and mouse clicks,
 * and checks its result, its fields and its message boxes. A TDialogFixture supplies the
 * controller that the form reads its groups from and catches the message boxes in a list. Each
 * test makes the fixture before the form, so the form is destroyed first, while the controller
 * still exists. Values are set or typed through the form's TEditPlaceLayout and read back from it
 * after the form has closed.
 */
#include "skvEditPlaceForm.h"
#include "TestSupport.h"
#include "gpnRulerDialog.h"
#include "skvAppButton.h"
#include "skvAppModel.h"
#include "skvDialogLayouts.h"
#include "skvEditPlaceLayout.h"
#include "skvPackageSource.h"
#include "skvTestController.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwColorChooserDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// A controller with the sample forecast open and places in two groups; the
// message boxes are recorded instead of shown.
struct TDialogFixture
{
    // The order of the members matters: the presenter writes to Boxes through this, so it is
    // declared after the list and goes away before it.
    skvtest::TTestController Controller{trvtest::UserHome() + QStringLiteral("/place-dialog-store")};
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& r) {
        Boxes << r.Title + QStringLiteral(": ") + r.Text;
        // Answers at once without a window, so the form's code carries on and the test never waits
        // for a user.
        return uint32_t(1);
    }};

    TDialogFixture()
    {
        Controller.ViewModel().SetPlacesFileName(trvtest::UserHome() + QStringLiteral("/place-dialog.xml"));
        auto source = std::make_unique<TPackageSource>();
        source->Open(skvtest::SamplePackage(QStringLiteral("E1.201311")), nullptr);
        Controller.SetPackageSource(std::move(source));
        TMyPlacesDatabase& db = Controller.ViewModel().MyPlacesDb();
        const struct
        {
            const char* Name;
            const char* Country;
            // The groups are chosen for the group list test: two in NZ, one in another country,
            // and one NZ place without a group.
            const char* Group;
        } places[] = {{"A", "NZ", "South"}, {"B", "NZ", "North"}, {"C", "FJ", "Islands"}, {"D", "NZ", ""}};
        for (const auto& p : places) {
            auto place = std::make_unique<TPlace>(&db);
            place->SetName(QLatin1String(p.Name));
            place->SetCountryCode(QLatin1String(p.Country));
            place->SetGroup(QLatin1String(p.Group));
            db.Add(std::move(place));
        }
    }
};

// Edit must be a QLineEdit, as the result of the cast is used unchecked. An empty Text types
// nothing, and the field is left empty by the clear alone. The text goes in as key events, so the
// field takes it as the user's edit and not as a value set by the program.
void TypeInto(QWidget* Edit, const QString& Text)
{
    auto* line = qobject_cast<QLineEdit*>(Edit);
    line->clear();
    QTest::keyClicks(line, Text);
}

} // namespace

// OK checks the name, then the latitude, then the longitude (a number, then
// its range), tells the user about the first that fails and stays open; with
// all three good it closes.
TEST(EditPlaceForm, OkValidatesTheFieldsInOrder)
{
    struct Case
    {
        const char* Name;
        const char* Lat;
        const char* Lon;
        const char* Box; // nullptr: the dialog closes with OK
        bool ByReturnKey;
    };
    // Rows with more than one bad field fix the order. An empty name with "x" and "y" tells of the
    // name only, and 95 with 400 tells of the latitude only. The limits themselves are accepted:
    // 90 with -180 and -90 with 360 close the form, while -90.001 and -180.5 do not.
    const Case cases[] = {
        {"", "-36.8", "174.7", "Place name: Please enter a place name.", false},
        {"", "x", "y", "Place name: Please enter a place name.", true},
        {"Home", "north", "174.7", "Latitude: Please enter a valid number for Latitude.", false},
        {"Home", "", "174.7", "Latitude: Please enter a valid number for Latitude.", true},
        {"Home", "-36.8", "1,5", "Longitude: Please enter a valid number for Longitude.", false},
        {"Home", "-36.8", "", "Longitude: Please enter a valid number for Longitude.", true},
        {"   ", "-36.8", "174.7", nullptr, false}, // blanks are a name
        // Latitudes lie within -90..90; the maps take longitudes from -180
        // to 180 and, across the antimeridian, from 0 to 360.
        {"Home", "95", "174.7", "Latitude: Please enter a latitude between -90 and 90.", false},
        {"Home", "-90.001", "174.7", "Latitude: Please enter a latitude between -90 and 90.", true},
        {"Home", "95", "400", "Latitude: Please enter a latitude between -90 and 90.", false},
        {"Home", "-36.8", "400", "Longitude: Please enter a longitude between -180 and 360.", false},
        {"Home", "-36.8", "-180.5", "Longitude: Please enter a longitude between -180 and 360.", true},
        {"Home", "90", "-180", nullptr, false},
        {"Home", "-90", "360", nullptr, true},
        {"Home", "-36.8", "174.7", nullptr, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // A fresh fixture and form for each case, so that neither boxes nor a dialog result carry
        // over from the one before.
        TDialogFixture f;
        TEditPlaceForm form(nullptr, QStringLiteral("Add Place"), &f.Controller);
        form.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&form));
        TypeInto(form.EditPlaceData()->NameEdit(), QLatin1String(c.Name));
        TypeInto(form.EditPlaceData()->LatitudeEdit(), QLatin1String(c.Lat));
        TypeInto(form.EditPlaceData()->LongitudeEdit(), QLatin1String(c.Lon));
        // Return is pressed in the name field although the wrong value may be in another one: it
        // has to act for the whole form, just as the button does.
        if (c.ByReturnKey) {
            QTest::keyPress(form.EditPlaceData()->NameEdit(), Qt::Key_Return);
            QTest::keyRelease(form.EditPlaceData()->NameEdit(), Qt::Key_Return);
        } else {
            TAppButton* ok = form.Buttons()->RightButtons().at(0);
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        }
        if (c.Box) {
            // Comparing with a list of one entry also proves that no second box followed the
            // first.
            EXPECT_EQ(f.Boxes, QStringList(QLatin1String(c.Box)));
            EXPECT_TRUE(form.isVisible());
            EXPECT_NE(form.result(), int(QDialog::Accepted));
        } else {
            EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(form.result(), int(QDialog::Accepted));
            // The expected value is parsed from the same text with the same function, so the two
            // can be compared exactly.
            EXPECT_EQ(form.EditPlaceData()->Latitude(), trv::StrToFloat(QLatin1String(c.Lat)));
            EXPECT_EQ(form.EditPlaceData()->Longitude(), trv::StrToFloat(QLatin1String(c.Lon)));
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(EditPlaceForm, EscapeCancels)
{
    TDialogFixture f;
    TEditPlaceForm form(nullptr, QStringLiteral("Edit Place"), &f.Controller);
    form.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&form));
    QTest::keyPress(form.EditPlaceData()->NameEdit(), Qt::Key_Escape);
    QTest::keyRelease(form.EditPlaceData()->NameEdit(), Qt::Key_Escape);
    // This is the check that shows the form closed, because a QDialog's result is Rejected from
    // the start.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    // Leaving by Escape does not run the field checks.
    EXPECT_TRUE(f.Boxes.isEmpty());
    EXPECT_EQ(form.Titlebar()->TitleText(), QStringLiteral("Edit Place"));
}

// A stored coordinate shows with three decimals in the user's format. OK
// keeps a coordinate whose text the user left alone exactly as it was given
// and takes an edited one as typed.
TEST(EditPlaceForm, UntouchedCoordinatesKeepTheirFullValue)
{
    // Both have more than three decimals, so reading the shown text back would change them:
    // -36.84853 is shown as -36.849 and 174.76349 as 174.763.
    constexpr double lat = -36.84853;
    constexpr double lon = 174.76349;
    struct Case
    {
        char Separator;
        const char* ShownLat;
        const char* ShownLon;
        const char* TypedLat; // nullptr: left alone
        const char* TypedLon;
        double Lat;
        double Lon;
    };
    // The fourth row leaves the latitude alone and types "174,9": the result is the full -36.84853
    // with 174.9. The last row types four decimals, and all four are kept, so the limit of three
    // applies to showing a value and not to taking it.
    const Case cases[] = {
        {'.', "-36.849", "174.763", nullptr, nullptr, lat, lon},
        {',', "-36,849", "174,763", nullptr, nullptr, lat, lon},
        {'.', "-36.849", "174.763", "-36.5", nullptr, -36.5, lon},
        {',', "-36,849", "174,763", nullptr, "174,9", lat, 174.9},
        {'.', "-36.849", "174.763", "-36.8491", "174.76", -36.8491, 174.76},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // The separator is a setting outside the form, so it is changed under a guard, and before
        // the coordinates are set, since their text is made with it.
        trv::TFormatSettingsGuard guard;
        trv::FormatSettings().DecimalSeparator = QLatin1Char(c.Separator);
        TDialogFixture f;
        TEditPlaceForm form(nullptr, QStringLiteral("Edit Place"), &f.Controller);
        TEditPlaceLayout* data = form.EditPlaceData();
        data->SetPlaceName(QStringLiteral("Home"));
        data->SetLatitude(lat);
        data->SetLongitude(lon);
        form.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&form));
        EXPECT_EQ(data->LatitudeEdit()->text(), QLatin1String(c.ShownLat));
        EXPECT_EQ(data->LongitudeEdit()->text(), QLatin1String(c.ShownLon));
        // Typing in another field must not make the coordinates count as edited.
        TypeInto(data->NameEdit(), QStringLiteral("Home 2"));
        if (c.TypedLat)
            TypeInto(data->LatitudeEdit(), QLatin1String(c.TypedLat));
        if (c.TypedLon)
            TypeInto(data->LongitudeEdit(), QLatin1String(c.TypedLon));
        QTest::keyPress(data->NameEdit(), Qt::Key_Return);
        QTest::keyRelease(data->NameEdit(), Qt::Key_Return);
        // Stops here if the form refused the input, with the recorded boxes as the reason, since
        // the values below mean something only after OK.
        ASSERT_EQ(form.result(), int(QDialog::Accepted)) << f.Boxes.join(QLatin1Char('|')).toStdString();
        // Compared without a tolerance on purpose: a value rounded to what is shown would be only
        // slightly off.
        EXPECT_EQ(data->Latitude(), c.Lat);
        EXPECT_EQ(data->Longitude(), c.Lon);
    }
}

// The group list holds the groups of the open country; the sidebar's group
// is preselected, none with "All" (an empty group).
TEST(EditPlaceForm, TheGroupListHoldsTheCountrysGroupsWithTheSelectedOnePicked)
{
    struct Case
    {
        const char* Selected;
        const char* Shown;
    };
    // "Islands" is a group in the places file but belongs to another country, so it is not in the
    // list and nothing is picked.
    for (const Case c : {Case{"North", "North"}, Case{"", ""}, Case{"Islands", ""}}) {
        TDialogFixture f;
        f.Controller.ViewModel().SetSelectedPlacesGroup(QLatin1String(c.Selected));
        TEditPlaceForm form(nullptr, QStringLiteral("Add Place"), &f.Controller);
        QComboBox* groups = form.EditPlaceData()->GroupNameDropDown();
        // South and North remain, in the order their places were added and not by the alphabet.
        // The place without a group adds no empty entry.
        ASSERT_EQ(groups->count(), 2);
        EXPECT_EQ(groups->itemText(0), QStringLiteral("South"));
        EXPECT_EQ(groups->itemText(1), QStringLiteral("North"));
        EXPECT_EQ(form.EditPlaceData()->GroupName(), QLatin1String(c.Shown)) << c.Selected;
        // A new group is typed.
        groups->lineEdit()->clear();
        // The list can be typed into, and GroupName returns the typed text even when it is not one
        // of the entries.
        QTest::keyClicks(groups->lineEdit(), QStringLiteral("West"));
        EXPECT_EQ(form.EditPlaceData()->GroupName(), QStringLiteral("West"));
    }
}

// A press on the swatch runs the colour chooser preset to the swatch; the
// chosen colour comes back opaque whatever opacity was picked.
TEST(EditPlaceForm, TheSwatchTakesTheChosenColourOpaque)
{
    TDialogFixture f;
    TEditPlaceForm form(nullptr, QStringLiteral("Add Place"), &f.Controller);
    // The alpha byte 40 is replaced by FF as soon as the colour is set, not only when it comes
    // from the chooser.
    form.EditPlaceData()->SetPlaceColor(0x40123456);
    EXPECT_EQ(form.EditPlaceData()->PlaceColor(), 0xFF123456u);

    struct Case
    {
        bool Ok;
        trv::TColor32 After;
    };
    // Cancel has to come first: both rounds use the same form, and the preset expected below is
    // the colour from before any change.
    for (const Case c : {Case{false, 0xFF123456}, Case{true, 0xFF00FF00}}) {
        // Starts as a colour other than the expected one, so a chooser that never ran is noticed.
        trv::TColor presetSeen = trv::TColor(0);
        // Takes the place of running the dialog modally: it works on the dialog directly, and what
        // it returns is taken as the dialog's result.
        trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
            auto* chooser = dynamic_cast<trw::TColorChooserDialog*>(&Dialog);
            EXPECT_NE(chooser, nullptr);
            // An ASSERT cannot be used in a function that returns a value, so the null case leaves
            // by hand.
            if (!chooser)
                return int(QDialog::Rejected);
            presetSeen = chooser->SelectedColor();
            // Set in the cancelled round as well, to show that the choice is then dropped.
            chooser->SetSelectedColor(trv::TColor(0x0000FF00)); // green in the window layout
            chooser->SetSelectedOpacity(100);
            return int(c.Ok ? QDialog::Accepted : QDialog::Rejected);
        });
        gpn::TRulerColorShape* swatch = form.EditPlaceData()->ColorShape();
        QTest::mousePress(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // TColor holds blue, green, red from the high byte down, while the swatch's colour holds
        // red, green, blue: 123456 turns into 563412.
        EXPECT_EQ(presetSeen, trv::TColor(0x00563412)) << c.Ok;
        EXPECT_EQ(form.EditPlaceData()->PlaceColor(), c.After) << c.Ok;
        // The swatch paints the colour it holds.
        QImage image(swatch->size(), QImage::Format_ARGB32);
        swatch->render(&image);
        // The middle of the swatch, which is 23 pixels on each side, clear of its border.
        EXPECT_EQ(image.pixel(11, 11), c.After) << c.Ok;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Labels and their controls stack down the left edge; the form is as tall
// as its parts and their gaps.
TEST(EditPlaceForm, FieldsStackUnderTheirLabels)
{
    TDialogFixture f;
    TEditPlaceForm form(nullptr, QStringLiteral("Add Place"), &f.Controller);
    form.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&form));
    TEditPlaceLayout* fields = form.EditPlaceData();
    const int bars = form.Titlebar()->height() + form.Buttons()->height();
    EXPECT_EQ(form.width(), 518);
    // The fields fill the space between the bars, 16 pixels from each.
    EXPECT_EQ(fields->geometry(),
              QRect(30, form.Titlebar()->height() + 16, 518 - 61, form.height() - bars - 33));

    // Direct children only, because a combo box has child widgets of its own that would upset the
    // pairs of label and control. Children come in the order they were added, so even places are
    // labels and odd ones controls, five pairs in all.
    const QList<QWidget*> children = fields->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 10);
    // Starts at -10 so that the gap of 10 before each label puts the first one at 0.
    int bottom = -10;
    for (int i = 0; i < children.size(); i += 2) {
        const QWidget* label = children[i];
        const QWidget* control = children[i + 1];
        EXPECT_EQ(label->x(), 0) << i;
        EXPECT_EQ(label->y(), bottom + 10) << i;
        EXPECT_EQ(control->x(), 0) << i;
        // QRect's bottom is the last row inside, so 1 is added to get the edge before the gap of
        // 5.
        EXPECT_EQ(control->y(), label->geometry().bottom() + 1 + 5) << i;
        // The last control, the colour swatch, keeps its own fixed size instead of filling the
        // width.
        if (i < 8) {
            EXPECT_EQ(control->width(), fields->width()) << i;
        }
        bottom = control->geometry().bottom() + 1;
    }
    // The form is as tall as the bars, the fields' content and 48 pixels.
    EXPECT_EQ(form.height(), bars + bottom + 48);
    EXPECT_EQ(children[9]->size(), QSize(23, 23));
}
