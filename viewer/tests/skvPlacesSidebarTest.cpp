/*
 * Tests the places sidebar: its list, its buttons and the values its entries show. One fixture
 * opens the main window with real map panels and compares stored values with the package's cells
 * and the drawn maps, through edits, month steps and changes of panel count. The other puts the
 * sidebar on a controller without panels and covers filtering by country and group, the dialogs,
 * saving and the layout. Scoped handlers answer the message boxes and modal dialogs from inside
 * the test. After a month step or a new panel count, values are compared once the panels have
 * their images.
 */
#include "skvPlacesSidebarLayout.h"

#include "MouseHelpers.h"
#include "TestSupport.h"
#include "gpnBaseColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnPinMapLayer.h"
#include "gpnRegriddedImage.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "skVarTypes.h"
#include "skvAppButton.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvBasePkg.h"
#include "skvDialogLayouts.h"
#include "skvEditPlaceForm.h"
#include "skvEditPlaceLayout.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvForecastTitlebarLayout.h"
#include "skvForecastToolbarLayout.h"
#include "skvMainForm.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"
#include "skvMapUtils.h"
#include "skvPackageSource.h"
#include "skvPlaceItemRenderer.h"
#include "skvSidebarLayout.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvTheme.h"
#include "skvToolbarLayout.h"
#include "skvViewerFixtures.h"
#include "trmSpatialConst.h"
#include "trvMessageBox.h"
#include "trwPaintHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// ---------------------------------------------------------------------------
// Values read from real map panels (the main window with the forecast and
// climatology panels of the sample package).

class PlacesOnPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreDir = trvtest::UserHome() + "/places-sidebar-panels";
        skvtest::FillStore(StoreDir);
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
        ASSERT_TRUE(Form->Created());
        // Saves made through the sidebar go to a file in the test home; the test of a failing save
        // later points this name at a path that can't be created.
        C().ViewModel().SetPlacesFileName(trvtest::UserHome() + "/places-sidebar-panels.xml");
        Form->show();
        C().OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->ForecastHost()->NumPanels(), 2);
        // The tests count on this order: panel 0 shows the forecast and panel 1 the climatology,
        // which fixes the order of a place's two values and of the icons beside them.
        ASSERT_EQ(Panel(0).Model()->SelectedSource(), ssForecast);
        ASSERT_EQ(Panel(1).Model()->SelectedSource(), ssHistorical);
    }

    TAppController& C() { return *Form->Controller(); }
    TMyPlacesDatabase& Db() { return C().ViewModel().MyPlacesDb(); }
    TForecastPanelLayout& Panel(int I) { return *Form->ForecastHost()->Panels().at(size_t(I)); }
    TPlacesSidebarLayout& Sidebar() { return *Form->Sidebar()->PlacesLayout(); }
    const gpn::TIdrisiMapLayer* Raster(int I)
    {
        // The raster is the lowest layer, at index 0. The result is null when the panel has no
        // layers or its lowest one is of another type. ExpectEntryIsCell uses the result
        // unchecked, so its panel must have a raster.
        const auto& layers = Panel(I).LayerManager()->GetLayers();
        return layers.Count() > 0 ? dynamic_cast<const gpn::TIdrisiMapLayer*>(layers.Items(0)) : nullptr;
    }

    std::unique_ptr<idl::TAbstractImage> PackageImage(int I)
    {
        // The image comes from the package for what the panel's model has selected, not from the
        // map, which makes it an independent source for the expected values. The caller owns it,
        // and must fetch it again after the model changes.
        return skvtest::PanelPackageImage(*C().GetPackageSource(), *Panel(I).Model());
    }

    // The centres of cells spread over the image.
    struct TCell
    {
        // Column and row in the image, with the cell's centre as a map point: X is the longitude
        // and Y the latitude.
        int C, R;
        gpn::TMapPoint Pt;
    };
    static std::vector<TCell> SpreadCells(const idl::TAbstractImage& Image)
    {
        const idl::TImageHeader& h = *Image.Header();
        std::vector<TCell> cells;
        // About ten rows by ten columns are visited: a height of 95 gives a step of 10 and rows 1,
        // 11, up to 91. Below nine rows the division gives 0, and max keeps the step at 1 so that
        // the loop still ends. Starting at 1 leaves out the first row and column.
        for (int r = 1; r < h.Height; r += std::max(1, h.Height / 9))
            for (int c = 1; c < h.Width; c += std::max(1, h.Width / 9)) {
                float x = 0, y = 0;
                Image.CRtoXY(c, r, x, y);
                // Half a cell is added to x and taken from y to get from the cell's upper left
                // corner to its centre, as latitude falls with growing rows. At the centre, small
                // rounding of a place's coordinates can't push it into a neighbouring cell.
                cells.push_back({c, r, gpn::TMapPoint(x + h.ResolutionX / 2, y - h.ResolutionY / 2)});
            }
        return cells;
    }

    TPlace* AddPlace(const QString& Name, const gpn::TMapPoint& Pt, trv::TColor32 Color = 0xFF000000)
    {
        // The country is the open package's own, without which the sidebar would not list the
        // place. All fields are set before Add, so the entry made on that event is complete. The
        // database owns the place, and the returned pointer ends with its removal.
        auto place = std::make_unique<TPlace>(&Db());
        place->SetName(Name);
        place->SetLatitude(Pt.Y);
        place->SetLongitude(Pt.X);
        place->SetColor(Color);
        place->SetCountryCode(C().GetPackageSource()->CountryCode());
        return Db().Add(std::move(place));
    }

    // The entry of a source among a place's stored values, or none.
    static const TPlaceStoredValue* EntryOf(const TPlaceStoredValues& Values, TForecastPackageType Source)
    {
        // The first match wins. If two panels showed the same source, the second one's entry would
        // not be found this way, so this suits panels with different sources.
        for (const TPlaceStoredValue& v : Values.Items())
            if (v.SourceType == Source)
                return &v;
        return nullptr;
    }

    // What the panel's entry must hold for a cell value of the package.
    void ExpectEntryIsCell(int I, const TPlaceStoredValues& Values, float Cell)
    {
        const TForecastPanelModel& m = *Panel(I).Model();
        const TPlaceStoredValue* entry = EntryOf(Values, m.SelectedSource());
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // statement.
        ASSERT_NE(entry, nullptr);
        const sk::TSkVarTypes& types = sk::TSkVarTypes::Instance();
        // The model holds a position in the source's list of months while the entry holds the
        // calendar month, so the one is translated through the other. With the list {12, 1, 2},
        // index 1 stands for month 1.
        const trv::TIntegerArray months =
            C().GetPackageSource()->GetMonths(m.SelectedSource(), m.VarName(), types);
        ASSERT_LT(size_t(m.SelectedMonthIndex()), months.size());
        // Widening a float to double is exact, so plain equality is right here.
        EXPECT_EQ(entry->Value, double(Cell));
        // The expected colour comes from the colour calculator of the panel's own raster, so the
        // swatch is held to the palette the map is drawn with.
        EXPECT_EQ(entry->Color, Raster(I)->ColorCalc()->GetColor(Cell));
        EXPECT_EQ(entry->MonthIndex, months[size_t(m.SelectedMonthIndex())]);
        EXPECT_EQ(entry->VarName, TPackageSource::GetPackageVarName(m.SelectedSource(), m.VarName(), types));
        EXPECT_EQ(entry->Place, Values.Place());
    }

    // Points where the package holds a value for the first panel and the
    // second panel's map shows one.
    std::vector<gpn::TMapPoint> PointsValuedOnBothPanels()
    {
        std::vector<gpn::TMapPoint> points;
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
        for (const TCell& cell : SpreadCells(*image)) {
            double v = 0;
            trv::TColor32 c = 0;
            // The package is asked for panel 0 and the drawn map for panel 1, so the result
            // depends on what panel 1 shows at the time of the call. The value and colour are
            // needed only as output arguments and are dropped.
            if (trm::TSpatialConst::IsValue(image->ReadCR(cell.C, cell.R)) &&
                MapValueAt(Raster(1), cell.Pt, mpkPlace, v, c))
                points.push_back(cell.Pt);
        }
        return points;
    }

    QString StoreDir;
    std::unique_ptr<TMainForm> Form;
};

// Every listed place holds one entry per panel with the package's own cell
// value, the cell's colour, the calendar month and the type shown there.
TEST_F(PlacesOnPanelsTest, StoredValuesAreThePackagesCellsOnForecastAndClimatologyPanels)
{
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<idl::TAbstractImage> image = PackageImage(i);
        ASSERT_NE(image, nullptr);
        int valued = 0;
        for (const TCell& cell : SpreadCells(*image)) {
            const float value = image->ReadCR(cell.C, cell.R);
            // Cells without data are passed over, which is why the count after the loop has to be
            // above zero: an image without a single value would otherwise pass untested.
            if (!trm::TSpatialConst::IsValue(value))
                continue;
            SCOPED_TRACE(QString("cell %1,%2").arg(cell.C).arg(cell.R).toStdString());
            ++valued;
            TPlace* place = AddPlace("P", cell.Pt);
            const TPlaceStoredValues* values = Sidebar().PlaceValues(place);
            ASSERT_NE(values, nullptr);
            ExpectEntryIsCell(i, *values, value);
            Db().Remove(place);
            // Null means the place is not listed at all. A listed place that lies off the maps has
            // a set of values too, but an empty one, as checked after the loop.
            EXPECT_EQ(Sidebar().PlaceValues(place), nullptr);
        }
        EXPECT_GT(valued, 0);
    }
    // A place off both maps holds no values and takes the bare entry height.
    TPlace* far = AddPlace("Far", gpn::TMapPoint(-120, 60));
    ASSERT_NE(Sidebar().PlaceValues(far), nullptr);
    EXPECT_EQ(Sidebar().PlaceValues(far)->Count(), 0);
    EXPECT_EQ(GetPlaceItemHeight(*Sidebar().PlaceValues(far)), 37);
}

// A panel showing a data layer gives no entry even where its map has a
// value; a month step re-reads the values of every listed place.
TEST_F(PlacesOnPanelsTest, DataLayerPanelsAreSkippedAndMonthStepsReReadTheValues)
{
    // Taken while panel 1 still shows the climatology; the same call after the switch below gives
    // the points valued on the data layer.
    const std::vector<gpn::TMapPoint> onClimatology = PointsValuedOnBothPanels();
    TForecastPanelModel& second = *Panel(1).Model();
    const QStringList layers = C().GetPackageSource()->BasePkg()->DataLayers();
    ASSERT_FALSE(layers.isEmpty());
    // The layer is named before the source is switched to it, and the views are told once both are
    // set, so they don't see a data layer source without its layer.
    second.SetDataLayer(layers.first());
    second.SetSelectedSource(ssDataLayer);
    second.NotifyUpdated();
    ASSERT_NE(Raster(1), nullptr);

    // A point with a value on all three maps.
    const std::vector<gpn::TMapPoint> onLayer = PointsValuedOnBothPanels();
    // Exact comparison of coordinates works because both lists were built from the same cells of
    // panel 0's image, by the same arithmetic.
    const auto common = std::find_first_of(
        onClimatology.begin(), onClimatology.end(), onLayer.begin(), onLayer.end(),
        [](const gpn::TMapPoint& A, const gpn::TMapPoint& B) { return A.X == B.X && A.Y == B.Y; });
    ASSERT_NE(common, onClimatology.end());
    const gpn::TMapPoint pt = *common;
    TPlace* place = AddPlace("Farm", pt);
    const TPlaceStoredValues* values = Sidebar().PlaceValues(place);
    ASSERT_NE(values, nullptr);
    // One entry, although panel 1's map does hold a value at this point, so the missing entry is
    // due to the kind of source and not to missing data.
    ASSERT_EQ(values->Count(), 1);
    EXPECT_EQ(values->Item(0).SourceType, ssForecast);

    TForecastPanelModel& first = *Panel(0).Model();
    const int before = first.SelectedMonthIndex();
    C().MoveMonthBy(1, &first);
    // If the month had not moved, unchanged values would pass the checks below without having been
    // read again.
    ASSERT_NE(first.SelectedMonthIndex(), before);
    // The values follow once the map shows the new month.
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    // The pointer is fetched anew, since reading the values again may replace the set it pointed
    // to.
    values = Sidebar().PlaceValues(place);
    ASSERT_NE(values, nullptr);
    std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
    float x = float(pt.X), y = float(pt.Y);
    // The point must lie inside the image before ReadXY is asked for the cell under it.
    ASSERT_TRUE(image->Header()->PointWithin(x, y));
    ExpectEntryIsCell(0, *values, image->ReadXY(x, y));
    // One entry per listed place.
    EXPECT_EQ(Sidebar().PlaceList()->count(), int(Sidebar().PlaceIndex().size()));

    // Back to the climatology: two entries, in panel order.
    second.SetSelectedSource(ssHistorical);
    second.NotifyUpdated();
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    values = Sidebar().PlaceValues(place);
    ASSERT_EQ(values->Count(), 2);
    EXPECT_EQ(values->Item(0).SourceType, ssForecast);
    EXPECT_EQ(values->Item(1).SourceType, ssHistorical);
    EXPECT_EQ(GetPlaceItemHeight(*values), 110);
}

// With a places file that cannot be written (its folder is a file), deleting
// and editing through the sidebar still reach the database, the list and the
// pins on every panel; the user is told once that the places were not saved.
TEST_F(PlacesOnPanelsTest, AFailedSaveStillReachesTheListAndThePins)
{
    const std::vector<gpn::TMapPoint> points = PointsValuedOnBothPanels();
    ASSERT_GE(points.size(), 2u);
    AddPlace("Keep", points[0]);
    AddPlace("Gone", points[1]);
    const QString blocked = trvtest::UserHome() + "/places-blocked";
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Set after the two places are in, so the blocked path is met by the deletion and the edit
    // made through the sidebar.
    C().ViewModel().SetPlacesFileName(blocked + "/MyPlaces.xml");

    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text + " / " + R.Detail;
        // Yes is the answer to each box, the question before deleting as well as the message about
        // the failed save. The recorded texts tell them apart at the end.
        return uint32_t(trv::IDYES);
    });
    QListWidget& list = *Sidebar().PlaceList();
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.item(i)->text();
        return names;
    };
    const auto pins = [&](int I) {
        QStringList names;
        auto* layer = dynamic_cast<gpn::TPinMapLayer*>(Panel(I).LayerManager()->FindLayer("My Places"));
        // EXPECT is used because ASSERT can't appear in a function that returns a value; the null
        // test below then keeps the loop from running on a missing layer.
        EXPECT_NE(layer, nullptr);
        if (layer)
            for (const auto& pin : layer->Pins())
                names << QStringLiteral("%1 %2").arg(pin->Name()).arg(double(pin->Longitude()));
        return names;
    };
    const auto click = [](QWidget* W, const QPoint& At) { QTest::mouseClick(W, Qt::LeftButton, {}, At); };
    ASSERT_EQ(listed(), QStringList({"Keep", "Gone"}));

    click(list.viewport(), list.visualItemRect(list.item(1)).center());
    // Entry and database item share the index here because both places are listed and no group
    // filter is set.
    ASSERT_EQ(Sidebar().SelectedPlace(), Db().Item(1));
    click(Sidebar().DeleteButton(), Sidebar().DeleteButton()->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(Db().Count(), 1);
    EXPECT_EQ(listed(), QStringList({"Keep"}));
    // The index must hold the very object left in the database, not merely a place with the same
    // name.
    EXPECT_EQ(Sidebar().PlaceIndex(), TPlaceArray({Db().Item(0)}));
    const QString keep = QStringLiteral("Keep %1").arg(double(points[0].X));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pins(i), QStringList({keep})) << i;
    trvtest::Grab(Sidebar()); // paints only live places

    // An edit: every field reaches the views although each save fails.
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        // Runs in place of the dialog's own modal loop: it fills in the fields, presses the button
        // and hands back the result as the user's answer. A dialog of another kind is rejected, so
        // the test fails instead of hanging.
        auto* form = dynamic_cast<TEditPlaceForm*>(&Dialog);
        EXPECT_NE(form, nullptr) << Dialog.metaObject()->className() << " \""
                                 << Dialog.windowTitle().toStdString() << "\"";
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        EXPECT_TRUE(trvtest::WaitForWindowExposed(form));
        TEditPlaceLayout* data = form->EditPlaceData();
        data->NameEdit()->clear();
        QTest::keyClicks(data->NameEdit(), "Moved");
        data->LongitudeEdit()->clear();
        QTest::keyClicks(data->LongitudeEdit(), QString::number(double(points[1].X), 'f', 3));
        QWidget* ok = form->Buttons()->RightButtons().at(0);
        click(ok, ok->rect().center());
        return form->result();
    });
    click(list.viewport(), list.visualItemRect(list.item(0)).center());
    click(Sidebar().EditButton(), Sidebar().EditButton()->rect().center());
    QCoreApplication::processEvents();
    ASSERT_EQ(Db().Count(), 1);
    EXPECT_EQ(Db().Item(0)->Name(), "Moved");
    EXPECT_EQ(listed(), QStringList({"Moved"}));
    // The longitude was typed with three decimals, so the expected pin text is built from what the
    // database now holds and not from points[1]. The next check makes sure that it differs from
    // the old position, or the pins would prove nothing.
    const QString moved = QStringLiteral("Moved %1").arg(Db().Item(0)->Longitude());
    EXPECT_NE(moved, QStringLiteral("Moved %1").arg(double(points[0].X)));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pins(i), QStringList({moved})) << i;

    // Two boxes for two failing actions: the question before the deletion and a single message
    // about saving. The edit adds none.
    ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[0], "Delete?: Delete Gone? / ");
    EXPECT_TRUE(
        boxes[1].startsWith("My Places: Your places could not be saved. / Cannot create file \"" + blocked))
        << boxes[1].toStdString();
    Db().Clear();
}

// A place moved with Edit shows the values at its new position as soon as
// the dialog is accepted: none off the maps (in the bare entry height), the
// new cells' values once back on them.
TEST_F(PlacesOnPanelsTest, AnEditedPositionShowsTheValuesThere)
{
    const std::vector<gpn::TMapPoint> points = PointsValuedOnBothPanels();
    ASSERT_GE(points.size(), 2u);
    TPlace* place = AddPlace("Moving", points[0]);
    QListWidget& list = *Sidebar().PlaceList();
    ASSERT_EQ(list.count(), 1);
    ASSERT_EQ(Sidebar().PlaceValues(place)->Count(), 2);

    // Shared with the dialog handler by reference: edit() sets it before pressing the button, and
    // the handler types it in.
    gpn::TMapPoint target;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        auto* form = dynamic_cast<TEditPlaceForm*>(&Dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        EXPECT_TRUE(trvtest::WaitForWindowExposed(form));
        TEditPlaceLayout* data = form->EditPlaceData();
        data->LatitudeEdit()->clear();
        QTest::keyClicks(data->LatitudeEdit(), QString::number(target.Y, 'f', 3));
        data->LongitudeEdit()->clear();
        QTest::keyClicks(data->LongitudeEdit(), QString::number(target.X, 'f', 3));
        QWidget* ok = form->Buttons()->RightButtons().at(0);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        return form->result();
    });
    const auto edit = [&](const gpn::TMapPoint& To) {
        target = To;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
        // An ASSERT in this lambda ends the lambda alone, so the checks after each call of edit()
        // still run if the click went wrong.
        ASSERT_EQ(Sidebar().SelectedPlace(), place);
        QTest::mouseClick(Sidebar().EditButton(), Qt::LeftButton, {},
                          Sidebar().EditButton()->rect().center());
        // The expected number goes through the same three-decimal text as the typed one, for
        // example -38.6917 by way of "-38.692", so the two can be compared exactly.
        ASSERT_EQ(place->Latitude(), QString::number(To.Y, 'f', 3).toDouble());
        ASSERT_EQ(place->Longitude(), QString::number(To.X, 'f', 3).toDouble());
    };
    const auto entryHeight = [&] { return list.visualItemRect(list.item(0)).height(); };

    // Off both maps: no values, and the entry shrinks to its bare height.
    edit(gpn::TMapPoint(-120, 60));
    const TPlaceStoredValues* values = Sidebar().PlaceValues(place);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->Count(), 0);
    // The values are there as soon as the dialog closes, but the view lays out its entries later,
    // so the height is awaited while events are pumped.
    EXPECT_TRUE(trvtest::PumpUntil([&] { return entryHeight() == 37; })) << entryHeight();

    // Back on the maps at another cell: that cell's values on both panels.
    edit(points[1]);
    values = Sidebar().PlaceValues(place);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        double value = 0;
        trv::TColor32 color = 0;
        // Looked up at the place's own coordinates, which were rounded to three decimals when
        // typed, and not at points[1].
        ASSERT_TRUE(MapValueAt(Raster(i), gpn::TMapPoint(place->Longitude(), place->Latitude()), mpkPlace,
                               value, color));
        EXPECT_EQ(values->Item(i).Value, value);
        EXPECT_EQ(values->Item(i).Color, color);
    }
    std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
    float x = float(place->Longitude()), y = float(place->Latitude());
    ASSERT_TRUE(image->Header()->PointWithin(x, y));
    // The map check above covers both panels; this one also holds the forecast entry to the
    // package's cell, month and variable name.
    ExpectEntryIsCell(0, *values, image->ReadXY(x, y));
    EXPECT_TRUE(trvtest::PumpUntil([&] { return entryHeight() == 110; })) << entryHeight();
    Db().Clear();
}

// The entry: the background by selection, the pin tinted in the place's
// colour at (3, 3), one swatch per value in the value's colour, framed in
// silver, beside the source's icon, and the focus frame only with focus.
// The panel buttons of the main toolbar change the count of shown panels:
// every place then lists one value per shown panel, in panel order, in an
// entry measured for that many rows.
TEST_F(PlacesOnPanelsTest, ValuesFollowThePanelCount)
{
    const std::vector<gpn::TMapPoint> points = PointsValuedOnBothPanels();
    ASSERT_FALSE(points.empty());
    const gpn::TMapPoint pt = points.front();
    TPlace* place = AddPlace("Farm", pt);
    TMainToolbarLayout* toolbar = Form->TitlebarLayout()->Toolbar();
    // One Panel comes twice, so the count falls from two and from four and rises to four and to
    // two. Entries left over from a larger count would show up in the second and fourth switches
    // down or up.
    const struct
    {
        const char* Button;
        int Panels;
    } steps[] = {{"One Panel", 1}, {"Four Panels", 4}, {"One Panel", 1}, {"Two Panels", 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Button);
        QWidget* button = toolbar->Button(QLatin1String(s.Button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_EQ(Form->ForecastHost()->NumPanels(), s.Panels);
        ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
        const TPlaceStoredValues* values = Sidebar().PlaceValues(place);
        ASSERT_NE(values, nullptr);
        // Checked before the loop, which reads as many items as there are panels. A panel without
        // a value at this point would give no entry and fail here.
        ASSERT_EQ(values->Count(), s.Panels);
        for (int i = 0; i < s.Panels; ++i) {
            SCOPED_TRACE(i);
            double value = 0;
            trv::TColor32 color = 0;
            ASSERT_TRUE(MapValueAt(Raster(i), pt, mpkPlace, value, color));
            // Item i is compared with panel i, so this checks the order as well as the content.
            EXPECT_EQ(values->Item(i).SourceType, Panel(i).Model()->SelectedSource());
            EXPECT_EQ(values->Item(i).Value, value);
        }
        QListWidget* list = Sidebar().PlaceList();
        ASSERT_EQ(list->count(), 1);
        QCoreApplication::processEvents(); // the view lays its entries out
        // The height on screen must be the one worked out from the present values, not one
        // remembered from the previous number of panels.
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), GetPlaceItemHeight(*values));
    }
}

// A month step, and the render that brings the month, keep the selected
// entry: Delete then removes the place the user picked.
TEST_F(PlacesOnPanelsTest, SelectionOutlivesMonthStepsAndDeleteRemovesThePlace)
{
    const std::vector<gpn::TMapPoint> points = PointsValuedOnBothPanels();
    ASSERT_GE(points.size(), 2u);
    AddPlace("A", points[0]);
    // B is the second entry on purpose: a selection that fell back to the first one would make
    // Delete ask for A.
    TPlace* b = AddPlace("B", points[1]);
    QListWidget* list = Sidebar().PlaceList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(Sidebar().SelectedPlace(), b);

    QTest::mouseClick(Panel(0).Titlebar()->Toolbar()->MonthNext(), Qt::LeftButton);
    EXPECT_EQ(Sidebar().SelectedPlace(), b) << "after the step";
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    EXPECT_EQ(Sidebar().SelectedPlace(), b) << "after the render";

    QStringList boxes;
    // Agrees to the deletion and keeps the wording, which names the place the sidebar is about to
    // remove.
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text;
        return uint32_t(trv::IDYES);
    });
    QTest::mouseClick(Sidebar().DeleteButton(), Qt::LeftButton, {},
                      Sidebar().DeleteButton()->rect().center());
    EXPECT_EQ(boxes, QStringList({"Delete?: Delete B?"}));
    // The pointer serves just for the lookup here; the place may no longer be read through it.
    EXPECT_EQ(Db().IndexOf(b), -1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(Sidebar().PlaceIndex().front()->Name(), "A");
}

// New values re-measure the entries in place: the selection stays, and the
// list is not scrolled back to its top, through a month step and through a
// new panel count, which changes every entry's height. (The pixel offset
// itself may move: entries that shrink for a moment while a map draws
// bring the scroll range, and with it the offset, down.)
TEST_F(PlacesOnPanelsTest, EntriesAreMeasuredAgainKeepingSelectionAndScrollPosition)
{
    const std::vector<gpn::TMapPoint> points = PointsValuedOnBothPanels();
    ASSERT_FALSE(points.empty());
    std::vector<TPlace*> places;
    // Thirty entries at one point, so that they have the same values and heights and together
    // overflow the list. The padded number gives "Place 00" up to "Place 29".
    for (int i = 0; i < 30; ++i)
        places.push_back(AddPlace(QString("Place %1").arg(i, 2, 10, QLatin1Char('0')), points.front()));
    QWidget* toggle = Form->TitlebarLayout()->Toolbar()->Button(QStringLiteral("Show/hide Sidebar"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    QListWidget* list = Sidebar().PlaceList();
    // The list has to be on screen: positions, heights and the scroll range used below come from
    // its layout.
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 30);
    QCoreApplication::processEvents();
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the entries do not fill the list";
    // An entry in the middle keeps the scroll bar away from its top, so the later checks for a
    // value above 0 can tell a list that jumped back from one that stayed.
    list->scrollToItem(list->item(15), QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(15)).center());
    ASSERT_EQ(Sidebar().SelectedPlace(), places[15]);
    ASSERT_GT(bar->value(), 0);

    // Every entry as high as its values need, and where the one above ends.
    auto expectMeasured = [&] {
        QCoreApplication::processEvents(); // the view lays its entries out
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualItemRect(list->item(i));
            ASSERT_EQ(r.height(), GetPlaceItemHeight(*Sidebar().PlaceValues(places[size_t(i)]))) << i;
            // QRect::bottom() is the last row inside the rectangle: an entry of height 110 at top
            // 0 has bottom 109, so the next one must start at 110. A gap or an overlap would mean
            // that some entries kept an old height.
            if (i > 0)
                ASSERT_EQ(r.top(), list->visualItemRect(list->item(i - 1)).bottom() + 1) << i;
        }
    };
    QTest::mouseClick(Panel(0).Titlebar()->Toolbar()->MonthNext(), Qt::LeftButton);
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    expectMeasured();
    EXPECT_EQ(Sidebar().SelectedPlace(), places[15]);
    EXPECT_GT(bar->value(), 0);

    // Taken before the switch to four panels, as the reference for entries that must then be
    // taller.
    const int twoPanels = list->visualItemRect(list->item(0)).height();
    QWidget* four = Form->TitlebarLayout()->Toolbar()->Button(QStringLiteral("Four Panels"));
    ASSERT_NE(four, nullptr);
    QTest::mouseClick(four, Qt::LeftButton, {}, four->rect().center());
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    expectMeasured();
    EXPECT_GT(list->visualItemRect(list->item(0)).height(), twoPanels);
    EXPECT_EQ(Sidebar().SelectedPlace(), places[15]);
    // The sidebar's idea of the selected place and the highlight in the list could part when
    // entries are measured again, so both are checked.
    EXPECT_TRUE(list->item(15)->isSelected());
    EXPECT_GT(bar->value(), 0);
}

// A panel showing a variable that no type lists: the place's value on it is
// listed under the variable's own name.
TEST_F(PlacesOnPanelsTest, AVariableWithoutATypeIsListedUnderItsName)
{
    const QString file = trvtest::UserHome() + "/places-unknown-variable.skpkg";
    skvtest::WriteUnknownVariablePackage(file);
    C().OpenPackage(file, psOffline);
    QCoreApplication::processEvents();
    TPlace* place = AddPlace("Taupo", gpn::TMapPoint(176.07, -38.69));
    QTest::mouseClick(Panel(0).Titlebar()->Toolbar()->SelVarNext(), Qt::LeftButton);
    // Guards the rest of the test: with another variable on the panel, the labels below would be
    // those of a known type.
    ASSERT_EQ(Panel(0).Model()->VarName(), "sst");
    ASSERT_TRUE(skvtest::WaitForPanelImages(Form->ForecastHost()->Panels()));
    // Bound after the wait, so the reference is to the values read from the map of the new
    // variable.
    const TPlaceStoredValues& values = *Sidebar().PlaceValues(place);
    ASSERT_GE(values.Count(), 1);
    // Entries come in panel order, so the first one belongs to panel 0, where the variable was
    // changed.
    const TPlaceStoredValue& sst = values.Items().front();
    EXPECT_EQ(sst.VarName, "sst");
    EXPECT_EQ(PlaceValueLabel(sst), "Dec sst");
    // Two decimals and a trailing space, so 18.5 reads "18.50 ".
    EXPECT_EQ(PlaceValueText(sst), QString::asprintf("%.2f ", sst.Value));
    const std::unique_ptr<idl::TAbstractImage> image = PackageImage(0);
    ASSERT_NE(image, nullptr);
    float value = 0;
    ASSERT_TRUE(gpn::ImageValueAt(*image, 176.07, -38.69, value));
    // Compared as floats, the precision in which the package's cell was read, with GoogleTest's
    // small tolerance.
    EXPECT_FLOAT_EQ(float(sst.Value), value);
}

TEST_F(PlacesOnPanelsTest, EntryDrawsPinSwatchesIconsAndBackground)
{
    const std::vector<gpn::TMapPoint> points = PointsValuedOnBothPanels();
    ASSERT_FALSE(points.empty());
    const gpn::TMapPoint pt = points.front();
    const trv::TColor32 red = 0xFFFF0000;
    TPlace* place = AddPlace("Farm", pt, red);
    const TPlaceStoredValues& values = *Sidebar().PlaceValues(place);
    ASSERT_EQ(values.Count(), 2);
    ASSERT_EQ(GetPlaceItemHeight(values), 110);

    const TTheme& theme = *C().Theme();
    const QImage* mask = RegisteredImage("pin_mask");
    const QImage* border = RegisteredImage("pin_border");
    const QImage* icons[] = {RegisteredImage("forecast_icon"), RegisteredImage("historical_icon")};
    ASSERT_TRUE(mask && border && icons[0] && icons[1]);
    // A pin pixel that shows the plain place colour, and one outside the pin.
    QPoint plain(-1, -1), outside(-1, -1);
    for (int y = 0; y < mask->height(); ++y)
        for (int x = 0; x < mask->width(); ++x) {
            const QRgb m = mask->pixel(x, y);
            // An opaque mask pixel with red 0 takes the tint without any lightening, and a border
            // that is transparent there doesn't cover it, so the place's colour shows unmixed. The
            // last match in the scan is the one kept.
            if (qAlpha(m) == 255 && qRed(m) == 0 && qAlpha(border->pixel(x, y)) == 0)
                plain = QPoint(x, y);
            if (qAlpha(m) == 0 && qAlpha(border->pixel(x, y)) == 0)
                outside = QPoint(x, y);
        }
    ASSERT_NE(plain, QPoint(-1, -1));
    ASSERT_NE(outside, QPoint(-1, -1));

    // A fill colour that makes painting outside the entry visible. The entry takes rows 10 to 119
    // of an image 130 high, so rows 5 and 125 must still have it.
    const QRgb sentinel = qRgb(1, 2, 3);
    const QRect rect(0, 10, 220, 110);
    struct Case
    {
        bool Focused, Selected;
        trv::TColor Background;
        bool FocusFrame;
    };
    // The background depends on the selection alone, while the focus frame needs both focus and
    // selection.
    const Case cases[] = {
        {false, false, theme.DocBackground, false},
        {true, false, theme.DocBackground, false},
        {false, true, theme.OffsetPanelBackground, false},
        {true, true, theme.OffsetPanelBackground, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("focused %1 selected %2").arg(c.Focused).arg(c.Selected).toStdString());
        QImage image(220, 130, QImage::Format_ARGB32);
        image.fill(sentinel);
        QFont font;
        {
            QPainter p(&image);
            // The painter's font is copied so that the text height can be worked out below from
            // the same starting font. The block ends the painter before the image is read.
            font = p.font();
            RenderPlaceItem(values, p, rect, theme, c.Focused, c.Selected);
        }
        const QRgb background = trw::VclToQColor(c.Background).rgb();
        EXPECT_EQ(image.pixel(5, 5), sentinel) << "nothing above the entry";
        EXPECT_EQ(image.pixel(5, 125), sentinel) << "nothing below the entry";
        EXPECT_EQ(image.pixel(210, 14), background);
        // The pin is 3 pixels in from the entry's corner, and the entry starts at y = 10, hence
        // the offset of (3, 13).
        EXPECT_EQ(image.pixel(QPoint(3, 13) + plain), QColor(Qt::red).rgb());
        EXPECT_EQ(image.pixel(QPoint(3, 13) + outside), background);

        bool frame = false;
        // A single black pixel in the top row is enough, so a dotted frame passes as well as a
        // solid one.
        for (int x = 0; x < rect.width(); ++x)
            frame = frame || image.pixel(x, rect.top()) == qRgb(0, 0, 0);
        EXPECT_EQ(frame, c.FocusFrame);

        // Value rows start 25 below the pin's top, 16 further right; the
        // swatch sits a text line (size 8) and 3 pixels below the row's top.
        theme.ApplyFontName(font);
        font.setPointSize(8);
        // Measured for the image itself, since the pixel height of a font given in points depends
        // on the resolution of the device.
        const int lineHeight = QFontMetrics(font, &image).height();
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const TPlaceStoredValue& v = values.Item(k);
            const QImage& icon = *icons[v.SourceType == ssHistorical ? 1 : 0];
            const QPoint row(3 + 16, rect.top() + 3 + 25 + 38 * k);
            const QRect swatch(row.x() + icon.width() + 3, row.y() + lineHeight + 3, 16, 16);
            // The alpha bits are forced on because the grabbed pixel is opaque, whatever alpha the
            // stored colour has.
            EXPECT_EQ(image.pixel(swatch.center()), (v.Color | 0xFF000000u));
            // One pixel in from the corner already shows the value's colour, so the silver frame
            // tested next is one pixel wide.
            EXPECT_EQ(image.pixel(swatch.left() + 1, swatch.top() + 1), (v.Color | 0xFF000000u));
            for (const QPoint edge :
                 {swatch.topLeft(), swatch.bottomRight(), QPoint(swatch.left(), swatch.center().y())})
                EXPECT_EQ(image.pixel(edge), qRgb(0xC0, 0xC0, 0xC0));
            // The source's icon, where it is opaque.
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    if (qAlpha(icon.pixel(x, y)) == 255) {
                        // ASSERT stops at the first wrong pixel; a misplaced icon would otherwise
                        // report nearly each of its pixels.
                        ASSERT_EQ(image.pixel(row + QPoint(x, y)), icon.pixel(x, y)) << x << "," << y;
                    }
        }
    }
}

// ---------------------------------------------------------------------------
// The list, its buttons and the groups menu over a controller without
// panels (entries hold no values).

class TRecordingController : public skvtest::TTestController
{
public:
    using skvtest::TTestController::TTestController;
    // Counts the requests instead of building a report, so a test can tell that the button reached
    // the controller.
    void CreateReport() override { ++Reports; }
    int Reports = 0;
};

class PlacesSidebarTest : public ::testing::Test
{
protected:
    PlacesSidebarTest()
    {
        // The members below are already built when this body runs, so the file name is given to a
        // finished controller.
        TMainForm::LoadResources();
        Controller.ViewModel().SetPlacesFileName(FileName);
        // A file left by an earlier run is removed, so whatever a test loads from this path was
        // saved by that test.
        QFile::remove(FileName);
    }
    void SetUp() override
    {
        // A fixed size and an exposed window give the widgets their final places before clicks are
        // aimed at them; the layout test also works from this height.
        Bar.resize(220, 400);
        Bar.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&Bar));
    }

    TMyPlacesDatabase& Db() { return Controller.ViewModel().MyPlacesDb(); }
    QListWidget& List() { return *Bar.PlaceList(); }

    void OpenSample()
    {
        auto source = std::make_unique<TPackageSource>();
        // The source is opened before it is handed to the controller, so the sidebar fills its
        // list from a package that is ready. The country check backs the "NZ" used for places
        // throughout these tests.
        source->Open(skvtest::SamplePackage("E1.201311"), nullptr);
        Controller.SetPackageSource(std::move(source));
        ASSERT_EQ(Controller.GetPackageSource()->CountryCode(), "NZ");
    }

    TPlace* Add(const QString& Name, const QString& Country, const QString& Group = QString())
    {
        // No position is set, as this controller has no panels to read values from. An empty group
        // means that the place belongs to none.
        auto place = std::make_unique<TPlace>(&Db());
        place->SetName(Name);
        place->SetCountryCode(Country);
        place->SetGroup(Group);
        return Db().Add(std::move(place));
    }

    // The names the list shows; the index and the entries must agree.
    QStringList Listed()
    {
        QStringList names;
        for (int i = 0; i < List().count(); ++i)
            names << List().item(i)->text();
        QStringList indexed;
        // Walks the sidebar's own index beside the visible entries: a place missing from one, or
        // in another order, makes the two lists differ. A listed place must have a set of values
        // even though it is empty here.
        for (const TPlace* p : Bar.PlaceIndex()) {
            indexed << p->Name();
            EXPECT_NE(Bar.PlaceValues(p), nullptr) << p->Name().toStdString();
        }
        EXPECT_EQ(names, indexed);
        return names;
    }

    void ClickEntry(int Row)
    {
        // The rectangle is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list around it. The row must exist and be scrolled into view.
        const QRect r = List().visualItemRect(List().item(Row));
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, r.center());
    }

    static void Click(QWidget* W) { QTest::mouseClick(W, Qt::LeftButton, {}, W->rect().center()); }

    static void TypeInto(QLineEdit* Edit, const QString& Text)
    {
        // Real key presses go through validators and edit signals as a user's typing does, which
        // setting the text directly would not.
        Edit->clear();
        QTest::keyClicks(Edit, Text);
    }

    QString FileName = trvtest::UserHome() + "/places-sidebar.xml";
    TRecordingController Controller{trvtest::UserHome() + "/places-sidebar-store"};
    // Declared after the controller it points to, so it is built after it and destroyed before it.
    TPlacesSidebarLayout Bar{nullptr, &Controller};
};

TEST_F(PlacesSidebarTest, ListFollowsThePackageAndTheDatabase)
{
    // Added before any package is open: these places must wait in the database and appear when a
    // country is known.
    Add("A", "NZ", "South");
    Add("Fiji", "FJ");
    Add("lower", "nz");
    EXPECT_EQ(Listed(), QStringList()) << "no package open";
    OpenSample();
    // The database matches the country ignoring case.
    EXPECT_EQ(Listed(), QStringList({"A", "lower"}));

    // Added: only an exact country match joins the list.
    TPlace* b = Add("B", "NZ");
    Add("other case", "Nz");
    Add("Suva", "FJ");
    EXPECT_EQ(Listed(), QStringList({"A", "lower", "B"}));

    // Changed: the entry shows the new name.
    b->SetName("B2");
    EXPECT_EQ(Listed(), QStringList({"A", "lower", "B2"}));

    // Removed: the entry and its values go; an unlisted place changes nothing.
    ClickEntry(2);
    // The removed entry is selected first, so the test also shows that the selection doesn't keep
    // pointing at a place that is gone.
    ASSERT_EQ(Bar.SelectedPlace(), b);
    Db().Remove(b);
    EXPECT_EQ(Listed(), QStringList({"A", "lower"}));
    EXPECT_EQ(Bar.SelectedPlace(), nullptr);
    Db().Remove(Db().GetForCountryCode("FJ").at(0));
    EXPECT_EQ(Listed(), QStringList({"A", "lower"}));

    // A rebuild lists the case-differing country too.
    Bar.RebuildList();
    EXPECT_EQ(Listed(), QStringList({"A", "lower", "other case"}));

    // Without a package there is no country to match, so the list has to empty itself.
    Controller.SetPackageSource(nullptr);
    EXPECT_EQ(Listed(), QStringList());
}

TEST_F(PlacesSidebarTest, GroupFilterListsOnlyTheGroupsPlaces)
{
    OpenSample();
    Add("A", "NZ", "South");
    Add("B", "NZ", "North");
    Add("C", "NZ");
    Bar.SelectGroup("North");
    // The chosen group is kept in the view model, not just in the list.
    EXPECT_EQ(Controller.ViewModel().SelectedPlacesGroup(), "North");
    EXPECT_EQ(Listed(), QStringList({"B"}));
    // Added under a filter: only the group's places join, compared exactly.
    Add("D", "NZ", "South");
    Add("E", "NZ", "north");
    Add("F", "NZ", "North");
    EXPECT_EQ(Listed(), QStringList({"B", "F"}));
    Bar.SelectGroup(QString());
    // The places passed over while the filter was on come back, in the order of the database,
    // together with C, which has no group.
    EXPECT_EQ(Listed(), QStringList({"A", "B", "C", "D", "E", "F"}));
}

// A freed place's address may come back for the next one: the new place is
// listed once, with values of its own.
TEST_F(PlacesSidebarTest, DeletingThenAddingListsTheNewPlaceOnce)
{
    OpenSample();
    // Several rounds give the allocator repeated chances to hand out the address just freed.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TPlace* old = Add("Old", "NZ");
        Db().Remove(old);
        TPlace* fresh = Add("New", "NZ");
        EXPECT_EQ(Listed(), QStringList({"New"}));
        ASSERT_NE(Bar.PlaceValues(fresh), nullptr);
        EXPECT_EQ(Bar.PlaceValues(fresh)->Place(), fresh);
        Db().Remove(fresh);
        EXPECT_EQ(Listed(), QStringList());
    }
}

// Add fills a new place from the dialog with the package's country; Cancel
// and a closed package add nothing.
TEST_F(PlacesSidebarTest, AddButtonAddsThePlaceTheDialogDescribes)
{
    QStringList titles;
    bool accept = true;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        auto* form = dynamic_cast<TEditPlaceForm*>(&Dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        titles << form->Titlebar()->TitleText();
        // Stands for Cancel. The flag is captured by reference, so the test switches between
        // refusing and accepting without a new handler.
        if (!accept)
            return int(QDialog::Rejected);
        form->show();
        EXPECT_TRUE(trvtest::WaitForWindowExposed(form));
        TEditPlaceLayout* data = form->EditPlaceData();
        TypeInto(data->NameEdit(), "Farm");
        TypeInto(data->LatitudeEdit(), "-41.25");
        TypeInto(data->LongitudeEdit(), "174.5");
        TypeInto(data->GroupNameDropDown()->lineEdit(), "Hill");
        data->SetPlaceColor(0xFF00FF00);
        Click(form->Buttons()->RightButtons().at(0));
        return form->result();
    });
    Click(Bar.AddButton());
    // The handler records a title whenever a dialog runs, so an empty list shows that none was
    // opened.
    EXPECT_TRUE(titles.isEmpty()) << "no package open";
    OpenSample();
    accept = false;
    Click(Bar.AddButton());
    EXPECT_EQ(titles, QStringList({"Add Place"}));
    EXPECT_EQ(Db().Count(), 0);

    accept = true;
    Click(Bar.AddButton());
    ASSERT_EQ(Db().Count(), 1);
    const TPlace& p = *Db().Item(0);
    EXPECT_EQ(p.Name(), "Farm");
    // -41.25 and 174.5 have exact binary forms, so typed text and result can be compared with
    // plain equality.
    EXPECT_EQ(p.Latitude(), -41.25);
    EXPECT_EQ(p.Longitude(), 174.5);
    EXPECT_EQ(p.Group(), "Hill");
    EXPECT_EQ(p.Color(), 0xFF00FF00u);
    EXPECT_EQ(p.CountryCode(), "NZ");
    EXPECT_EQ(Listed(), QStringList({"Farm"}));
    // The model saved the file with the new place.
    TMyPlacesDatabase saved;
    saved.LoadFromFile(FileName);
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Item(0)->Name(), "Farm");
    EXPECT_EQ(saved.Item(0)->Group(), "Hill");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Edit (button or double-click) shows the selected place in the dialog and
// takes its answers back; a new group is saved and rebuilds the list. The
// coordinates, shown rounded and left alone, keep every digit.
TEST_F(PlacesSidebarTest, EditChangesTheSelectedPlace)
{
    OpenSample();
    TPlace* a = Add("A", "NZ", "South");
    a->SetLatitude(-43.53219);
    a->SetLongitude(172.63678);
    a->SetColor(0xFF123456);
    Add("B", "NZ", "South");
    Bar.SelectGroup("South");

    // What the dialog showed when it opened, copied before the handler types over it.
    struct Seen
    {
        QString Title, Name, Lat, Lon, Group;
        trv::TColor32 Color = 0;
    };
    std::vector<Seen> seen;
    // Read by the handler when a dialog runs, so each step sets its answers here before it opens
    // one.
    QString newName, newGroup;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        auto* form = dynamic_cast<TEditPlaceForm*>(&Dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        TEditPlaceLayout* data = form->EditPlaceData();
        seen.push_back({form->Titlebar()->TitleText(), data->PlaceName(), data->LatitudeEdit()->text(),
                        data->LongitudeEdit()->text(), data->GroupName(), data->PlaceColor()});
        form->show();
        EXPECT_TRUE(trvtest::WaitForWindowExposed(form));
        TypeInto(data->NameEdit(), newName);
        TypeInto(data->GroupNameDropDown()->lineEdit(), newGroup);
        Click(form->Buttons()->RightButtons().at(0));
        return form->result();
    });

    Click(Bar.EditButton());
    EXPECT_TRUE(seen.empty()) << "nothing selected";

    // Button, same group: the place is renamed in place.
    newName = "A2";
    newGroup = "South";
    ClickEntry(0);
    Click(Bar.EditButton());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Title, "Edit Place");
    EXPECT_EQ(seen[0].Name, "A");
    EXPECT_EQ(seen[0].Lat, "-43.532");
    EXPECT_EQ(seen[0].Lon, "172.637");
    EXPECT_EQ(seen[0].Group, "South");
    EXPECT_EQ(seen[0].Color, 0xFF123456u);
    EXPECT_EQ(a->Name(), "A2");
    // The dialog showed -43.532 for -43.53219. Taking that text back would have cut the place's
    // digits, so an untouched field must leave the stored number alone.
    EXPECT_EQ(a->Latitude(), -43.53219);
    EXPECT_EQ(a->Longitude(), 172.63678);
    EXPECT_EQ(Listed(), QStringList({"A2", "B"}));

    // Double-click, another group: saved, and the filtered list drops it.
    newName = "A3";
    newGroup = "North";
    const QRect r = List().visualItemRect(List().item(0));
    trwtest::DoubleClick(List().viewport(), r.center());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Name, "A2");
    EXPECT_EQ(a->Group(), "North");
    EXPECT_EQ(Listed(), QStringList({"B"}));
    TMyPlacesDatabase saved;
    saved.LoadFromFile(FileName);
    // B alone is listed under the filter, but the file must hold both places: filtering affects
    // the view and not what is saved.
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.Item(0)->Name(), "A3");
    EXPECT_EQ(saved.Item(0)->Group(), "North") << "a group change alone raises no event; the edit saves it";
    EXPECT_EQ(saved.Item(0)->Latitude(), -43.53219);
    EXPECT_EQ(saved.Item(0)->Longitude(), 172.63678);
}

TEST_F(PlacesSidebarTest, DeleteAsksFirst)
{
    OpenSample();
    Add("A", "NZ");
    TPlace* b = Add("B", "NZ");
    QStringList boxes;
    uint32_t answer = trv::IDNO;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text;
        // The low four bits of the flags choose the set of buttons; the mask leaves out the icon
        // and other bits.
        EXPECT_EQ(R.Flags & 0x0F, trv::MB_YESNO);
        return answer;
    });
    Click(Bar.DeleteButton());
    EXPECT_TRUE(boxes.isEmpty()) << "nothing selected";
    ClickEntry(1);
    Click(Bar.DeleteButton());
    EXPECT_EQ(boxes, QStringList({"Delete?: Delete B?"}));
    EXPECT_EQ(Db().IndexOf(b), 1) << "No keeps it";
    // The handler holds this variable by reference, so the same scope now says yes. The selection
    // must have outlived the refusal for this click to work.
    answer = trv::IDYES;
    Click(Bar.DeleteButton());
    EXPECT_EQ(Db().Count(), 1);
    EXPECT_EQ(Listed(), QStringList({"A"}));
}

TEST_F(PlacesSidebarTest, GroupsMenuOffersAllAndTheCountrysGroups)
{
    auto captions = [&] {
        QStringList texts;
        // Separators have no caption of their own, so they are written as "-" to make their
        // position part of the comparison.
        for (const QAction* a : Bar.GroupsMenu()->actions())
            texts << (a->isSeparator() ? QString("-") : a->text());
        return texts;
    };
    Click(Bar.GroupsButton());
    EXPECT_FALSE(Bar.GroupsMenu()->isVisible()) << "no package open";

    OpenSample();
    // The group of another country must not be offered, and a place without a group adds nothing,
    // so "All" stands alone with no separator after it.
    Add("Fiji", "FJ", "Islands");
    Add("A", "NZ");
    Click(Bar.GroupsButton());
    ASSERT_TRUE(Bar.GroupsMenu()->isVisible());
    EXPECT_EQ(captions(), QStringList({"All"}));
    // The menu opens with its top left corner at the lower left corner of the button.
    EXPECT_EQ(Bar.GroupsMenu()->pos(),
              Bar.GroupsButton()->mapToGlobal(QPoint(0, Bar.GroupsButton()->height())));
    Bar.GroupsMenu()->hide();

    Add("S", "NZ", "South");
    Add("N", "nz", "North");
    Add("R", "NZ", "R&D");
    Click(Bar.GroupsButton());
    ASSERT_TRUE(Bar.GroupsMenu()->isVisible());
    // An ampersand in a menu caption marks a shortcut letter, so a literal one is doubled.
    // Groups() gives the plain name, which is what the filter needs.
    EXPECT_EQ(captions(), QStringList({"All", "-", "South", "North", "R&&D"}));
    EXPECT_EQ(Bar.GroupsMenu()->Groups(), QStringList({"South", "North", "R&D"}));

    // Picking a group by a click filters the list; "All" lifts the filter.
    const struct
    {
        int Action;
        const char* Group;
        QStringList Listed;
    } picks[] = {{4, "R&D", {"R"}}, {2, "South", {"S"}}, {0, "", {"A", "S", "N", "R"}}};
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.Group);
        // The menu is still open from the checks above for the first pick, and closes after each
        // choice.
        if (!Bar.GroupsMenu()->isVisible())
            Click(Bar.GroupsButton());
        QMenu* menu = Bar.GroupsMenu();
        QAction* action = menu->actions().at(pick.Action);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        EXPECT_EQ(Controller.ViewModel().SelectedPlacesGroup(), pick.Group);
        EXPECT_EQ(Listed(), pick.Listed);
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST_F(PlacesSidebarTest, HeadingButtonsAndReport)
{
    EXPECT_EQ(Bar.Heading()->text(), "PLACES");
    EXPECT_TRUE(Bar.Heading()->font().bold());
    const struct
    {
        TIconButtonGroupItem* Button;
        const char* Hint;
        const char* Name;
    } buttons[] = {{Bar.AddButton(), "Add", "placesAdd"},
                   {Bar.DeleteButton(), "Delete", "placesDelete"},
                   {Bar.EditButton(), "Edit", "placesEdit"},
                   {Bar.ReportButton(), "Create Report", "placesReport"},
                   {Bar.GroupsButton(), "Groups", "placesGroups"}};
    // Starts below zero so that a first button at x = 0 passes the comparison.
    int left = -1;
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Hint);
        EXPECT_EQ(b.Button->toolTip(), b.Hint);
        EXPECT_EQ(Bar.findChild<QWidget*>(b.Name), b.Button);
        EXPECT_EQ(b.Button->size(), QSize(20, 20));
        EXPECT_GT(b.Button->mapTo(&Bar, QPoint(0, 0)).x(), left) << "left to right in this order";
        left = b.Button->mapTo(&Bar, QPoint(0, 0)).x();
        // The buttons fill the last 20 rows: in a sidebar 400 high they start at 380.
        EXPECT_EQ(b.Button->mapTo(&Bar, QPoint(0, 0)).y(), Bar.height() - 20);
    }
    EXPECT_EQ(Bar.findChild<QListWidget*>("placesList"), &List());
    // The list between the heading and the bar.
    EXPECT_EQ(List().geometry(), QRect(0, Bar.Heading()->geometry().bottom() + 11, Bar.width(),
                                       Bar.height() - 20 - 5 - Bar.Heading()->geometry().bottom() - 11));
    Click(Bar.ReportButton());
    EXPECT_EQ(Controller.Reports, 1);
}

} // namespace
