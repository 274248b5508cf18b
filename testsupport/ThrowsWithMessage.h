#pragma once

// Runs Fn and checks that it throws an exception of type E whose what() is
// exactly Message.

#include <gtest/gtest.h>

#include <QString>

#include <exception>
#include <string>

template <typename E, typename Fn>
::testing::AssertionResult ThrowsWithMessage(Fn&& fn, const QString& Message)
{
    try {
        fn();
    } catch (const E& e) {
        const std::string expected = Message.toStdString();
        if (expected == e.what())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "message was \"" << e.what() << "\", expected \"" << expected << "\"";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw another exception type: " << e.what();
    }
    return ::testing::AssertionFailure() << "nothing was thrown";
}
