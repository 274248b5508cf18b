#include "trvAppExceptionHandler.h"

#include "TestSupport.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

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

} // namespace
