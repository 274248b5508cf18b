#include "skvReportForm.h"
#include "ProgramHeap.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "skTestHelpers.h"
#include "skVarTypes.h"
#include "skvAppButton.h"
#include "skvAppModel.h"
#include "skvBasePkgLocalStore.h"
#include "skvChartData.h"
#include "skvChartRender.h"
#include "skvDialogLayouts.h"
#include "skvPackageSource.h"
#include "skvReportDisplayOptionsLayout.h"
#include "skvReportEnlargeForm.h"
#include "skvReportLayout.h"
#include "skvReportModel.h"
#include "skvTestController.h"
#include "skvTestData.h"
#include "trvMainThread.h"
#include "trvMessageBox.h"
#include "trvXml.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// The sample forecast with its climatology open, places in two groups, and
// message boxes recorded instead of shown.
struct TReportFixture
{
    QString Dir = trvtest::UserHome() + QStringLiteral("/report-form");
    skvtest::TTestController Controller{Dir + QStringLiteral("/store")};
    std::unique_ptr<sk::TBasePkgLocalStore> Store = skvtest::MakeStore(QStringLiteral("report-form"));
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& r) {
        Boxes << r.Title + QStringLiteral(": ") + r.Text;
        return uint32_t(1);
    }};

    explicit TReportFixture(const QString& Package = skvtest::SamplePackage(QStringLiteral("E2.201311")))
    {
        Controller.ViewModel().SetPlacesFileName(Dir + QStringLiteral("/MyPlaces.xml"));
        auto source = std::make_unique<TPackageSource>();
        source->Open(Package, Store.get());
        Controller.SetPackageSource(std::move(source));
        TMyPlacesDatabase& db = Controller.ViewModel().MyPlacesDb();
        const struct
        {
            const char* Name;
            double Lat, Lon;
            const char* Group;
        } places[] = {{"Auckland", -36.85, 174.76, "North"},
                      {"Christchurch", -43.53, 172.64, "South"},
                      {"Wellington", -41.29, 174.78, "North"}};
        for (const auto& p : places) {
            auto place = std::make_unique<TPlace>(&db);
            place->SetName(QLatin1String(p.Name));
            place->SetLatitude(p.Lat);
            place->SetLongitude(p.Lon);
            place->SetCountryCode(QStringLiteral("NZ"));
            place->SetGroup(QLatin1String(p.Group));
            db.Add(std::move(place));
        }
    }

    // WaitExposed: processes events until the window is exposed, which lets
    // a finished build report back.
    std::unique_ptr<TReportForm> Open(bool WaitExposed = true)
    {
        auto form = std::make_unique<TReportForm>(
            nullptr, &Controller, Controller.ViewModel().MyPlacesDb().GetForCountryCode(QStringLiteral("NZ")),
            Controller.GetPackageSource(), &skvtest::SampleTypes());
        form->show();
        if (WaitExposed)
            EXPECT_TRUE(trvtest::WaitForWindowExposed(form.get()));
        return form;
    }
};

void ClickReport(QWidget* W)
{
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center());
}

} // namespace

// Loading, then one button per variable; a picked variable shows its two
// charts one above the other beside the options.
TEST(ReportForm, ShowsTheChartsOfThePickedVariable)
{
    TReportFixture f;
    const auto form = f.Open();
    TReportLayout* page = form->Report();
    EXPECT_EQ(form->Titlebar()->TitleText(), QStringLiteral("Report"));
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !form->ReportModelThread(); }));
    EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('|').toStdString();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_FALSE(page->LoadingLabel()->isVisible());
    ASSERT_TRUE(page->Options()->isVisible());
    QStringList captions;
    for (TListToggleButton* b : page->Options()->Buttons())
        captions << b->Caption();
    EXPECT_EQ(captions, QStringList({"Rainfall", "Mean temperature", "Maximum temperature"}));
    EXPECT_FALSE(page->ForecastView()->isVisible()); // nothing picked yet
    // Before a pick the months are those of the first variable, whose
    // count the options name.
    const TReportModelData* first = page->Model()->Data(page->Model()->Vars().first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page->Options()->ShowingMonthsInfoLabel()->text(),
              QStringLiteral("of %1").arg(first->NumMonths()));
    EXPECT_EQ(page->Options()->ShowingMonthsEdit()->text(),
              QString::number(page->Model()->SharedData().ShowingNumMonths()));

    ClickReport(page->Options()->Buttons()[2]);
    ASSERT_NE(page->ShownData(), nullptr);
    EXPECT_EQ(page->ShownData(), page->Model()->Data(QStringLiteral("tmax")));
    EXPECT_TRUE(page->Options()->Buttons()[2]->IsSelected());
    EXPECT_FALSE(page->Options()->Buttons()[0]->IsSelected());
    ASSERT_TRUE(page->ForecastView()->isVisible());
    ASSERT_TRUE(page->HistoricalView()->isVisible());
    const int h = page->height();
    EXPECT_EQ(page->ForecastView()->geometry(), QRect(QPoint(180, 0), QPoint(page->width() - 1, h / 2 - 5)));
    EXPECT_EQ(page->HistoricalView()->geometry(),
              QRect(QPoint(180, h / 2 + 5), QPoint(page->width() - 1, h - 1)));
    EXPECT_EQ(page->ForecastView()->Picture().size(), page->ForecastView()->size());
    EXPECT_EQ(page->ForecastRenderer().Data(), page->ShownData()->ForecastData());
    EXPECT_EQ(page->HistoricalRenderer().Data(), page->ShownData()->HistoricalData());
    EXPECT_EQ(page->Options()->SeriesList()->count(), 3);
    EXPECT_EQ(page->Options()->ShowingMonthsInfoLabel()->text(), QStringLiteral("of 6"));
    EXPECT_EQ(page->Options()->ShowingMonthsEdit()->text(), QStringLiteral("6"));

    // A click on a chart opens it enlarged, drawn to the window's size.
    QSize enlarged;
    QString enlargedTitle;
    {
        trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
            auto* big = dynamic_cast<TReportEnlargeForm*>(&Dialog);
            EXPECT_NE(big, nullptr);
            if (big) {
                big->show();
                enlarged = big->Image()->Picture().size();
                enlargedTitle = big->windowTitle();
                EXPECT_EQ(big->Image()->geometry(), big->rect());
            }
            return int(QDialog::Accepted);
        });
        ClickReport(page->ForecastView());
    }
    EXPECT_EQ(enlarged, QSize(690, 502));
    EXPECT_EQ(enlargedTitle, QStringLiteral("Chart"));

    // The chart's menu copies the picture shown.
    QApplication::clipboard()->clear();
    QMenu* menu = page->HistoricalView()->Menu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    menu->actions()[0]->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), page->HistoricalView()->Picture().size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32),
              page->HistoricalView()->Picture().convertToFormat(QImage::Format_ARGB32));
}

// The months typed are limited to 1..N and move every chart of the report.
TEST(ReportForm, MonthsTypedAreLimitedAndMoveEveryChart)
{
    TReportFixture f;
    const auto form = f.Open();
    TReportLayout* page = form->Report();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !form->ReportModelThread(); }));
    ClickReport(page->Options()->Buttons()[0]); // precip: 12 months
    struct Case
    {
        const char* Typed;
        int Shown;
    };
    for (const Case c : {Case{"0", 1}, Case{"99", 12}, Case{"4", 4}, Case{"x", 4}}) {
        QLineEdit* edit = page->Options()->ShowingMonthsEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(c.Typed));
        EXPECT_EQ(page->Model()->SharedData().ShowingNumMonths(), c.Shown) << c.Typed;
        if (c.Typed != QLatin1String("x")) {
            EXPECT_EQ(edit->text(), QString::number(c.Shown)) << c.Typed;
        }
        for (const QString& var : page->Model()->Vars())
            EXPECT_EQ(page->Model()->Data(var)->ForecastData()->XAxis.NumBars, c.Shown) << c.Typed;
    }

    // A variable with fewer months than are shown shows all of its own.
    QLineEdit* edit = page->Options()->ShowingMonthsEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    ASSERT_EQ(page->Model()->SharedData().ShowingNumMonths(), 12);
    ClickReport(page->Options()->Buttons()[2]); // tmax: 6 months
    ASSERT_EQ(page->ShownData(), page->Model()->Data(QStringLiteral("tmax")));
    EXPECT_EQ(edit->text(), QStringLiteral("6"));
    EXPECT_EQ(page->Options()->ShowingMonthsInfoLabel()->text(), QStringLiteral("of 6"));
    EXPECT_EQ(page->Model()->SharedData().ShowingNumMonths(), 6);
    EXPECT_EQ(page->ShownData()->ForecastData()->XAxis.NumBars, 6);
}

// Picking a group hides the series of places outside it in both charts;
// "All" shows them again; the check box column toggles one series.
TEST(ReportForm, TheGroupFilterAndTheCheckBoxesHideSeries)
{
    TReportFixture f;
    const auto form = f.Open();
    TReportLayout* page = form->Report();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !form->ReportModelThread(); }));
    ClickReport(page->Options()->Buttons()[1]);
    const TReportModelData* data = page->ShownData();
    const auto visible = [&] {
        QList<bool> out;
        for (const TChartData* chart : {data->ForecastData(), data->HistoricalData()})
            for (const auto& s : chart->Series)
                out << s->IsVisible;
        return out;
    };
    QComboBox* groups = page->Options()->GroupList();
    ASSERT_TRUE(groups->isVisible());
    EXPECT_EQ(groups->itemText(0), QStringLiteral("All"));
    groups->setCurrentText(QStringLiteral("North"));
    EXPECT_EQ(visible(), QList<bool>({true, false, true, true, false, true}));
    groups->setCurrentText(QStringLiteral("All"));
    EXPECT_EQ(visible(), QList<bool>({true, true, true, true, true, true}));

    TReportSeriesList* list = page->Options()->SeriesList();
    const QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, row.center().y()));
    EXPECT_EQ(visible(), QList<bool>({true, false, true, true, false, true}));
    // A press right of the check box only selects.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, row.center().y()));
    EXPECT_EQ(visible(), QList<bool>({true, false, true, true, false, true}));
}

// Closing the window before the report reported back (its result waiting for
// the main thread): no waiting, no message, and the worker ends on its own.
TEST(ReportForm, ClosingMidBuildStopsWithoutWaitingOrAMessage)
{
    TReportFixture f;
    ASSERT_TRUE(trvtest::PumpUntil([] { return trv::MainThreadHandOversWaiting() == 0; }));
    // No events run from here to the close, so the build cannot report back.
    auto form = f.Open(false);
    EXPECT_TRUE(form->Report()->IsLoading());
    EXPECT_TRUE(form->Report()->LoadingLabel()->isVisible());
    EXPECT_EQ(form->Report()->LoadingLabel()->text(), QStringLiteral("Creating report, please wait..."));
    const std::shared_ptr<TReportBuild> build = form->ReportModelThread();
    ASSERT_NE(build, nullptr);
    // The build is done and its result waits for this thread.
    ASSERT_TRUE(trvtest::WaitUntil([] { return trv::MainThreadHandOversWaiting() == 1; }));

    ClickReport(form->DialogButtons()->RightButtons().at(0)); // "Close"
    EXPECT_FALSE(form->isVisible());
    form.reset();
    // Still waiting: the window did not wait for the worker.
    EXPECT_FALSE(build->Finished());
    EXPECT_TRUE(build->StopRequested());
    EXPECT_TRUE(build->WaitFinished(10000));
    trvtest::DeliverPostedEvents();
    EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('|').toStdString();
}

TEST(ReportForm, ABuildErrorIsShownAndThePageKeepsLoading)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.skpkg"));
    // The build's worker opens the file itself: it meets the broken grid
    // the open did not see.
    skvtest::WriteBrokenPackage(file, false);
    TReportFixture f(file);
    skvtest::WriteBrokenPackage(file);
    const auto form = f.Open();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !f.Boxes.isEmpty(); }));
    ASSERT_EQ(f.Boxes.size(), 1);
    EXPECT_TRUE(f.Boxes.front().startsWith("Error: There was a problem producting the report: "))
        << f.Boxes.front().toStdString();
    EXPECT_TRUE(f.Boxes.front().contains("t2m/01.dat")) << "the member is named";
    EXPECT_TRUE(form->Report()->IsLoading());
    EXPECT_EQ(form->ReportModelThread(), nullptr);
}

// Without climatology one chart fills the page; the sidebar's group is the
// filter from the start.
TEST(ReportForm, OneChartFillsThePageAndTheSidebarsGroupFilters)
{
    TReportFixture f;
    auto source = std::make_unique<TPackageSource>();
    source->Open(skvtest::SamplePackage(QStringLiteral("E1.201311")), nullptr);
    f.Controller.SetPackageSource(std::move(source));
    f.Controller.ViewModel().SetSelectedPlacesGroup(QStringLiteral("South"));
    const auto form = f.Open();
    TReportLayout* page = form->Report();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !form->ReportModelThread(); }));
    EXPECT_EQ(page->Options()->GroupList()->currentText(), QStringLiteral("South"));
    ClickReport(page->Options()->Buttons()[0]);
    ASSERT_NE(page->ShownData(), nullptr);
    EXPECT_EQ(page->ShownData()->HistoricalData(), nullptr);
    EXPECT_TRUE(page->ForecastView()->isVisible());
    EXPECT_FALSE(page->HistoricalView()->isVisible());
    EXPECT_EQ(page->ForecastView()->geometry(),
              QRect(QPoint(180, 0), QPoint(page->width() - 1, page->height() - 1)));
    QList<bool> visible;
    for (const auto& s : page->ShownData()->ForecastData()->Series)
        visible << s->IsVisible;
    EXPECT_EQ(visible, QList<bool>({false, true, false}));
}

// The Create Report command reports on the open country's places only, in a
// window of its own; without a package there is nothing to report on.
TEST(ReportForm, CreateReportShowsTheOpenCountrysPlaces)
{
    sk::TSkVarTypes::LoadFromNode(
        trv::XmlLoadDocument(sktest::SampleDataDir() + QStringLiteral("/sktypes.xml")).documentElement());
    TReportFixture f;
    TMyPlacesDatabase& db = f.Controller.ViewModel().MyPlacesDb();
    auto sydney = std::make_unique<TPlace>(&db);
    sydney->SetName(QStringLiteral("Sydney"));
    sydney->SetLatitude(-33.87);
    sydney->SetLongitude(151.21);
    sydney->SetCountryCode(QStringLiteral("AU"));
    db.Add(std::move(sydney));

    int shown = 0;
    QStringList names;
    QWidget notTheOwner;
    QWidget* owner = &notTheOwner;
    {
        trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
            ++shown;
            auto* report = dynamic_cast<TReportForm*>(&Dialog);
            EXPECT_NE(report, nullptr);
            if (!report)
                return int(QDialog::Rejected);
            owner = report->parentWidget();
            report->show();
            EXPECT_TRUE(trvtest::PumpUntil([&] { return !report->ReportModelThread(); }));
            if (TReportModel* model = report->Report()->Model())
                for (const TPlace* p : model->Places())
                    names << p->Name();
            return int(QDialog::Rejected);
        });
        f.Controller.CreateReport();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, nullptr);
    names.sort();
    EXPECT_EQ(names, QStringList({"Auckland", "Christchurch", "Wellington"}));
    EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('|').toStdString();

    f.Controller.SetPackageSource(nullptr);
    trv::TModalDialogRunnerScope runner([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    f.Controller.CreateReport();
    EXPECT_EQ(shown, 1);
}

// What a report took goes back when its window closes, though it is less
// than the heap keeps by itself: here the window, while open, draws through
// a bitmap of 12 MB. Once it has closed, a trim finds nothing more to give
// back. Under the program's heap policy, in a process of its own.
TEST(ReportForm, WhatAReportTookGoesBackWhenItsWindowCloses)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    sk::TSkVarTypes::LoadFromNode(
        trv::XmlLoadDocument(sktest::SampleDataDir() + QStringLiteral("/sktypes.xml")).documentElement());
    TReportFixture f;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        auto* report = dynamic_cast<TReportForm*>(&Dialog);
        EXPECT_NE(report, nullptr);
        if (!report)
            return int(QDialog::Rejected);
        report->show();
        EXPECT_TRUE(trvtest::PumpUntil([&] { return !report->ReportModelThread(); }));
        QImage drawing(2000, 1500, QImage::Format_ARGB32);
        drawing.fill(Qt::white);
        report->render(&drawing);
        return int(QDialog::Rejected);
    });
    f.Controller.CreateReport();
    const int64_t closed = trvtest::ResidentBytes();
    trv::ReleaseFreeMemory();
    EXPECT_LT(closed - trvtest::ResidentBytes(), int64_t(2) << 20);
}
