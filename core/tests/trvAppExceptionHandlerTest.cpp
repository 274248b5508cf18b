/*
 * Checks how TAppExceptionHandler words an exception for the user and how it installs itself as
 * the application's exception handler. The parameterized test calls GetMessage directly and
 * compares text and title for each exception class. The later tests register a handler, pass
 * exceptions to HandleApplicationException and record the message boxes through a presenter scope,
 * so nothing has to be clicked. The installed handler is shared by the whole program, so each test
 * that sets one must leave none behind for the next.
 */
#include "trvAppExceptionHandler.h"
#include "trvExceptions.h"
#include "trvMessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace trv;

namespace {

// Make is a factory because the parameter has to be copyable, while the exception must keep its
// derived class: GetMessage tells the cases apart by that class. Known is the expected return
// value.
struct MessageCase
{
    const char* Name;
    std::function<std::shared_ptr<std::exception>()> Make;
    bool Known;
    QString Text;
    QString Title;
};

class AppExceptionMessage : public ::testing::TestWithParam<MessageCase>
{
};

// The arguments are captured by value, so the factory stays valid after this call returns, and
// every call of it creates a new exception. E must derive from std::exception for the pointer to
// convert.
template <typename E, typename... A> std::function<std::shared_ptr<std::exception>()> Make(A... args)
{
    return [=] { return std::make_shared<E>(args...); };
}

} // namespace

TEST_P(AppExceptionMessage, WordsTheBoxByClass)
{
    TAppExceptionHandler handler;
    // The stale contents show that GetMessage overwrites both strings, even for a class it does
    // not know, where both must end up empty.
    QString text = "stale", title = "stale";
    const auto e = GetParam().Make();
    EXPECT_EQ(handler.GetMessage(*e, text, title), GetParam().Known);
    EXPECT_EQ(text, GetParam().Text);
    EXPECT_EQ(title, GetParam().Title);
}

// An empty info string changes more than the missing line: the first sentence of an argument error
// then ends with a colon instead of a full stop. The two NotInitialized cases are known classes
// with an empty title, so an empty title alone does not mean "unknown".
INSTANTIATE_TEST_SUITE_P(
    Classes, AppExceptionMessage,
    ::testing::Values(
        MessageCase{"Ex", Make<EExException>(QString("Grid.Load"), QString("No rows")), true,
                    "No rows\r\n\r\nMethod: Grid.Load", "Exception"},
        MessageCase{"ExArgumentNil",
                    Make<EExArgumentNilException>(QString("XmlUtils.GetRootNode"), QString("XmlDoc")), true,
                    "A method was provided a null parameter.\r\n\r\nMethod: "
                    "XmlUtils.GetRootNode\r\nParameter: XmlDoc",
                    "Parameter null exception"},
        MessageCase{"ExArgumentWithInfo",
                    Make<EExArgumentException>(QString("DoubleArrayCreateJagged"), QString("Width"),
                                               QString("Width must be >= 1")),
                    true,
                    "A method was provided an invalid parameter.\r\n\r\nWidth must be >= 1\r\n\r\n"
                    "Method: DoubleArrayCreateJagged\r\nParameter: Width",
                    "Parameter invalid exception"},
        MessageCase{"ExArgumentWithoutInfo",
                    Make<EExArgumentException>(QString("F"), QString("Source"), QString()), true,
                    "A method was provided an invalid parameter:\r\n\r\nMethod: F\r\nParameter: Source",
                    "Parameter invalid exception"},
        MessageCase{"PlatformArgumentNil", Make<EArgumentNilException>(QString("Value")), true,
                    "A method was provided a null parameter:\r\n\r\nParameter: Value",
                    "Parameter null exception"},
        MessageCase{"PlatformArgument", Make<EArgumentException>(QString("Bad width")), true,
                    "A method was provided an invalid parameter.\r\n\r\nBad width",
                    "Parameter invalid exception"},
        MessageCase{"NotInitializedWithInfo",
                    Make<EExObjectNotInitializedException>(QString("Layer.Draw"), QString("Grid"),
                                                           QString("Load first")),
                    true,
                    "An object is not initialized (is null): \r\n\r\nLoad first\r\n\r\nMethod: "
                    "Layer.Draw\r\n\r\nObject: Grid",
                    ""},
        MessageCase{
            "NotInitializedWithoutInfo",
            Make<EExObjectNotInitializedException>(QString("Layer.Draw"), QString("Grid"), QString()), true,
            "An object is not initialized (is null): \r\n\r\nMethod: Layer.Draw\r\n\r\nObject: Grid", ""},
        MessageCase{"Other", Make<EConvertError>(QString("'x' is not a valid integer value")), false, "", ""},
        MessageCase{"Standard", Make<std::runtime_error>("boom"), false, "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AppExceptionHandler, OnExceptionShowsOneErrorBox)
{
    std::vector<TMsgBoxRequest> boxes;
    // The lambda stands in for the box and answers OK. It refers to boxes, which is declared
    // before the scope and therefore outlives it.
    TMsgBoxPresenterScope scope([&](const TMsgBoxRequest& r) {
        boxes.push_back(r);
        return uint32_t(IDOK);
    });
    TAppExceptionHandler handler;
    handler.Register();
    EXPECT_TRUE(HandleApplicationException(nullptr, std::runtime_error("disk full")));
    EXPECT_TRUE(HandleApplicationException(nullptr, EArgumentException("Bad width")));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "disk full");
    // GetMessage does not know std::runtime_error, so the box falls back to the title "Error" and
    // the exception's own text.
    EXPECT_EQ(boxes[0].Title, "Error");
    EXPECT_EQ(boxes[0].Flags, 0x10u);
    EXPECT_EQ(boxes[1].Title, "Parameter invalid exception");
}

// The box keeps the error's own text and shows what caused it below.
TEST(AppExceptionHandler, TheBoxShowsTheNestedCauses)
{
    std::vector<TMsgBoxRequest> boxes;
    TMsgBoxPresenterScope scope([&](const TMsgBoxRequest& r) {
        boxes.push_back(r);
        return uint32_t(IDOK);
    });
    TAppExceptionHandler handler;
    handler.Register();
    // The generic parameters keep the concrete classes, so throwing the copies does not slice
    // them. throw_with_nested has to run while Inner is being handled, since it stores the current
    // exception as the cause. What it throws also derives from the class of Outer, which is why
    // the title still follows that class.
    const auto nested = [](const auto& Outer, const auto& Inner) {
        try {
            try {
                throw Inner;
            } catch (...) {
                std::throw_with_nested(Outer);
            }
        } catch (const std::exception& E) {
            HandleApplicationException(nullptr, E);
        }
    };
    nested(EReadError("Stream read error"), EReadError("The .shp file ends early"));
    nested(EArgumentException("Bad width"), EConvertError("'x' is not a valid integer value"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "Stream read error");
    EXPECT_EQ(boxes[0].Detail, "The .shp file ends early");
    EXPECT_EQ(boxes[1].Title, "Parameter invalid exception");
    EXPECT_EQ(boxes[1].Detail, "'x' is not a valid integer value");
}

TEST(AppExceptionHandler, UnregisterLeavesAnotherHandlerInstalled)
{
    int other = 0;
    {
        TAppExceptionHandler handler;
        handler.Register();
        EXPECT_TRUE(handler.IsRegistered());
        // Replaces the handler while the object still believes it is registered. Neither
        // Unregister nor the destructor may then remove the newcomer, which the count of 1 below
        // confirms.
        SetApplicationOnException([&](QObject*, const std::exception&) { ++other; });
        handler.Unregister();
    } // the destructor unregisters too
    EXPECT_TRUE(HandleApplicationException(nullptr, std::runtime_error("x")));
    EXPECT_EQ(other, 1);
    // Clears the handler before other goes out of scope, because the lambda holds a reference to
    // it. With none installed, the exception is reported as not handled.
    SetApplicationOnException({});
    EXPECT_FALSE(HandleApplicationException(nullptr, std::runtime_error("x")));
}

TEST(AppExceptionHandler, DestructionUnregisters)
{
    {
        TAppExceptionHandler handler;
        handler.Register();
    }
    // An empty function converts to false, so this shows that the destructor alone removed the
    // handler.
    EXPECT_FALSE(ApplicationOnException());
}
