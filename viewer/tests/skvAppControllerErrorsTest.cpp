#include "TestSupport.h"
#include "skvPlace.h"
#include "skvTestController.h"
#include "trvMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace skv;

namespace {

// Records every box as "<title>: <text>", with " / <detail>" when it has one.
struct TControllerErrorsFixture
{
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& r) {
        Boxes << r.Title + QStringLiteral(": ") + r.Text +
                     (r.Detail.isEmpty() ? QString() : QStringLiteral(" / ") + r.Detail);
        return uint32_t(1);
    }};
    QString Dir = trvtest::UserHome() + QStringLiteral("/controller-errors");

    TControllerErrorsFixture()
    {
        QDir(Dir).removeRecursively();
        QDir().mkpath(Dir);
    }
};

} // namespace

// Four panels that fail alike in one redraw give one box, shown from the
// event loop; a different failure has its own, and a later one is told again.
TEST(AppControllerErrors, AFailureReportedByEveryPanelIsShownOnce)
{
    TControllerErrorsFixture f;
    skvtest::TTestController controller(f.Dir + QStringLiteral("/store"));
    for (int panel = 0; panel < 4; ++panel)
        controller.ReportError(QStringLiteral("Failed to create image: no month 13"),
                               QStringLiteral("Error"));
    controller.ReportError(QStringLiteral("Failed to display image: bad palette"), QStringLiteral("Error"));
    EXPECT_TRUE(f.Boxes.isEmpty()) << "shown from the event loop, not from inside the redraw";
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Boxes, QStringList({"Error: Failed to create image: no month 13",
                                    "Error: Failed to display image: bad palette"}));

    controller.ReportError(QStringLiteral("Failed to create image: no month 13"), QStringLiteral("Error"));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Boxes.size(), 3);

    // A controller gone before the event loop shows nothing.
    {
        skvtest::TTestController gone(f.Dir + QStringLiteral("/store2"));
        gone.ReportError(QStringLiteral("Failed to create image: gone"), QStringLiteral("Error"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Boxes.size(), 3);
}

// The model only says that its places could not be saved; the controller
// tells the user, once, with the cause under the text.
TEST(AppControllerErrors, AFailedPlacesSaveIsToldByTheController)
{
    TControllerErrorsFixture f;
    skvtest::TTestController controller(f.Dir + QStringLiteral("/store"));
    const QString blocked = f.Dir + QStringLiteral("/not-a-folder");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    controller.ViewModel().SetPlacesFileName(blocked + QStringLiteral("/MyPlaces.xml"));
    TMyPlacesDatabase& db = controller.ViewModel().MyPlacesDb();
    auto place = std::make_unique<TPlace>(&db);
    place->SetName(QStringLiteral("A"));
    db.Add(std::move(place));
    db.Item(0)->SetName(QStringLiteral("B"));
    EXPECT_TRUE(f.Boxes.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Boxes.size(), 1) << f.Boxes.join('\n').toStdString();
    EXPECT_TRUE(f.Boxes[0].startsWith(
        QStringLiteral("My Places: Your places could not be saved. / Cannot create file \"") + blocked))
        << f.Boxes[0].toStdString();
    db.Clear();
}
