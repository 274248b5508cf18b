#include "trvMessageBox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <vector>

using namespace trv;

namespace {

// Records every box asked for and answers with a fixed button.
struct RecordingPresenter
{
    std::vector<TMsgBoxRequest> Requests;
    uint32_t Answer = IDOK;

    TMsgBoxPresenter Hook()
    {
        return [this](const TMsgBoxRequest& r) {
            Requests.push_back(r);
            return Answer;
        };
    }
};

struct BoxCase
{
    const char* Name;
    std::function<uint32_t()> Call;
    uint32_t ExpectedFlags;
    QString ExpectedText;
    QString ExpectedTitle;
};

class MsgBoxFlags : public ::testing::TestWithParam<BoxCase>
{
};

} // namespace

TEST_P(MsgBoxFlags, PassesTextTitleAndFlagsToThePresenter)
{
    RecordingPresenter rec;
    rec.Answer = IDNO;
    TMsgBoxPresenterScope scope(rec.Hook());
    GetParam().Call();
    ASSERT_EQ(rec.Requests.size(), 1u);
    EXPECT_EQ(rec.Requests[0].Flags, GetParam().ExpectedFlags);
    EXPECT_EQ(rec.Requests[0].Text, GetParam().ExpectedText);
    EXPECT_EQ(rec.Requests[0].Title, GetParam().ExpectedTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, MsgBoxFlags,
    ::testing::Values(
        BoxCase{"YesNo", [] { return TMsgBox::YesNo("Delete?", "Places"); }, 0x24, "Delete?", "Places"},
        BoxCase{"YesNoCancel", [] { return TMsgBox::YesNoCancel("Save?", "Map"); }, 0x23, "Save?", "Map"},
        BoxCase{"Error",
                [] {
                    TMsgBox::Error("Bad file", "Error");
                    return 0u;
                },
                0x10, "Bad file", "Error"},
        BoxCase{"Info",
                [] {
                    TMsgBox::Info("Done", "Export");
                    return 0u;
                },
                0x40, "Done", "Export"},
        BoxCase{"YesNoFmt",
                [] { return TMsgBox::YesNoFmt("Delete %d places from %s?", "Places", 3, QString("Home")); },
                0x24, "Delete 3 places from Home?", "Places"},
        BoxCase{"ErrorFmt",
                [] {
                    TMsgBox::ErrorFmt("Line %d: %s", "Import", 7, QString("100% wrong"));
                    return 0u;
                },
                0x10, "Line 7: 100% wrong", "Import"},
        BoxCase{"ShowPassesFlagsUnchanged", [] { return TMsgBox::Show("x%s", "t%d", 0x31, nullptr); }, 0x31,
                "x%s", "t%d"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MsgBox, ReturnsTheButtonThePresenterReports)
{
    RecordingPresenter rec;
    TMsgBoxPresenterScope scope(rec.Hook());
    for (uint32_t answer : {uint32_t(IDYES), uint32_t(IDNO), uint32_t(IDCANCEL), 0u}) {
        rec.Answer = answer;
        EXPECT_EQ(TMsgBox::YesNoCancel("q", "t"), answer);
    }
}

TEST(MsgBox, PresenterThatThrowsCountsAsNotShownAndIsLogged)
{
    TMsgBoxPresenterScope scope(
        [](const TMsgBoxRequest&) -> uint32_t { throw std::runtime_error("no display"); });
    trvtest::TWarningCapture warnings;
    EXPECT_EQ(TMsgBox::YesNo("Save the map?", "Closing"), 0u);
    EXPECT_EQ(
        warnings.Messages(),
        QStringList{"The message box Closing could not be shown: no display | its text: Save the map?"});
}

TEST(MsgBox, ErrorDetailTravelsBelowTheText)
{
    RecordingPresenter rec;
    TMsgBoxPresenterScope scope(rec.Hook());
    TMsgBox::ErrorWithDetail("Unable to load info", "Error", "the attribute \"level\" is missing");
    ASSERT_EQ(rec.Requests.size(), 1u);
    EXPECT_EQ(rec.Requests[0].Text, "Unable to load info");
    EXPECT_EQ(rec.Requests[0].Detail, "the attribute \"level\" is missing");
    EXPECT_EQ(rec.Requests[0].Flags, uint32_t(MB_ICONERROR | MB_OK));
    TMsgBox::Error("plain", "Error");
    EXPECT_EQ(rec.Requests[1].Detail, QString());
}

TEST(MsgBox, ScopeRestoresThePreviousPresenter)
{
    RecordingPresenter outer, inner;
    TMsgBoxPresenterScope outerScope(outer.Hook());
    {
        TMsgBoxPresenterScope innerScope(inner.Hook());
        TMsgBox::Info("a", "b");
    }
    TMsgBox::Info("c", "d");
    ASSERT_EQ(inner.Requests.size(), 1u);
    ASSERT_EQ(outer.Requests.size(), 1u);
    EXPECT_EQ(outer.Requests[0].Text, "c");
}

TEST(MsgBox, FocusGoesToTheFocusControlAfterTheBox)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    RecordingPresenter rec;
    TMsgBoxPresenterScope scope(rec.Hook());
    TMsgBox::Error("wrong value", "Error", second);
    EXPECT_TRUE(second->hasFocus());
    ASSERT_EQ(rec.Requests.size(), 1u);
    EXPECT_EQ(rec.Requests[0].Owner, &window);
}

TEST(MsgBox, DefaultPresenterDoesNotBlockOffscreen)
{
    // No presenter installed: on the offscreen platform the box is not shown.
    EXPECT_EQ(TMsgBox::YesNo("Really?", "Test"), 0u);
}

TEST(MsgBox, ButtonTests)
{
    EXPECT_TRUE(ClickedOK(1));
    EXPECT_TRUE(ClickedCancel(2));
    EXPECT_TRUE(ClickedYes(6));
    EXPECT_TRUE(ClickedNo(7));
    EXPECT_FALSE(ClickedYes(7));
    EXPECT_FALSE(ClickedOK(0));
}
