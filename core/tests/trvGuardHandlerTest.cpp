#include "trvAppExceptionHandler.h"

#include "TestSupport.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace trv;

namespace {

TEST(GuardHandlerTest, ErrorsGoToTheApplicationEventOrAnErrorBox)
{
    std::vector<TMsgBoxRequest> boxes;
    TMsgBoxPresenterScope presenter([&](const TMsgBoxRequest& R) {
        boxes.push_back(R);
        return uint32_t(IDOK);
    });
    bool ran = false;
    EXPECT_TRUE(GuardHandler(nullptr, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.empty());

    // No application event installed: an error box with the cause.
    EXPECT_FALSE(GuardHandler(
        nullptr, [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); }));
    EXPECT_FALSE(GuardHandler(nullptr, [] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(GuardHandler(nullptr, [] { throw 42; }));
    // A fixed message with its reason nested: the box tells both, and the
    // log has them.
    trvtest::TWarningCapture log;
    EXPECT_FALSE(GuardHandler(nullptr, [] {
        RaiseWithCause(EInOutError(QStringLiteral("The settings could not be written")),
                       QStringLiteral("Cannot write file \"/s.xml\". No space left on device"));
    }));
    // A cause the message quotes already is not told twice.
    EXPECT_FALSE(GuardHandler(nullptr, [] {
        RaiseWithCause(EReadError(QStringLiteral("Cannot open \"p.skpkg\". The member a.dat is short")),
                       QStringLiteral("The member a.dat is short"));
    }));
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(boxes[0].Flags & MB_ICONERROR, uint32_t(MB_ICONERROR));
    EXPECT_EQ(boxes[0].Detail, QString());
    EXPECT_EQ(boxes[1].Text, QStringLiteral("disk full"));
    EXPECT_FALSE(boxes[2].Text.isEmpty());
    EXPECT_EQ(boxes[3].Text, QStringLiteral("The settings could not be written"));
    EXPECT_EQ(boxes[3].Detail, QStringLiteral("Cannot write file \"/s.xml\". No space left on device"));
    EXPECT_EQ(boxes[4].Text, QStringLiteral("Cannot open \"p.skpkg\". The member a.dat is short"));
    EXPECT_EQ(boxes[4].Detail, QString());
    EXPECT_TRUE(log.Messages().contains(QStringLiteral(
        "The settings could not be written\nCannot write file \"/s.xml\". No space left on device")))
        << log.Text().toStdString();

    // With the application's event installed, it gets the exception instead.
    QStringList seen;
    SetApplicationOnException(
        [&](QObject*, const std::exception& E) { seen << QString::fromUtf8(E.what()); });
    EXPECT_FALSE(
        GuardHandler(nullptr, [] { throw EInvalidOperation(QStringLiteral("Dialog not initialized")); }));
    SetApplicationOnException({});
    EXPECT_EQ(seen, QStringList{QStringLiteral("Dialog not initialized")});
    EXPECT_EQ(boxes.size(), 5u);
}

// What Qt's event loop calls (a timer's body, a queued call, a slot with
// the signal's arguments) raises: the error is told, and the loop goes on to
// run what was queued after it.
TEST(GuardHandlerTest, GuardedBodiesCalledByTheEventLoopReportAndGoOn)
{
    std::vector<TMsgBoxRequest> boxes;
    TMsgBoxPresenterScope presenter([&](const TMsgBoxRequest& R) {
        boxes.push_back(R);
        return uint32_t(IDOK);
    });
    QObject context;
    QStringList ran;
    QTimer::singleShot(0, &context, Guarded(&context, [] {
                           throw EInOutError(QStringLiteral("Installation settings /x/install.xml: no root"));
                       }));
    QMetaObject::invokeMethod(&context,
                              Guarded(&context, [] { throw std::runtime_error("queued call failed"); }),
                              Qt::QueuedConnection);
    QObject carrier;
    carrier.setObjectName(QStringLiteral("carrier"));
    QObject::connect(&carrier, &QObject::objectNameChanged, &context,
                     Guarded(&context, [&](const QString& Name) {
                         ran << Name;
                         throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Name));
                     }));
    QTimer::singleShot(0, &context, [&] { carrier.setObjectName(QStringLiteral("months")); });
    QTimer::singleShot(0, &context, [&] { ran << QStringLiteral("after"); });
    // Timers and posted calls may be delivered in either order.
    ASSERT_TRUE(
        trvtest::PumpUntil([&] { return ran.contains(QStringLiteral("after")) && boxes.size() >= 3; }));
    EXPECT_EQ(ran.count(QStringLiteral("months")), 1);
    QStringList told;
    for (const TMsgBoxRequest& box : boxes)
        told << box.Text;
    told.sort();
    EXPECT_EQ(told, (QStringList{QStringLiteral("'months' is not a valid integer value"),
                                 QStringLiteral("Installation settings /x/install.xml: no root"),
                                 QStringLiteral("queued call failed")}));
}

} // namespace
