#pragma once

// Stand-ins for the user in front of modal boxes: message boxes are recorded
// and answered, modal dialogs are handed in order to the test's own steps.

#include "trvMessageBox.h"
#include "trwColorChooserDialog.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <deque>
#include <functional>
#include <vector>

namespace gpntest {

// Records every message box and answers each with Answer.
class TMsgBoxLog
{
public:
    explicit TMsgBoxLog(uint32_t AAnswer = trv::IDOK)
        : Answer(AAnswer), FScope([this](const trv::TMsgBoxRequest& R) {
              Boxes.push_back(R);
              return Answer;
          })
    {}

    uint32_t Answer;
    std::vector<trv::TMsgBoxRequest> Boxes;

private:
    trv::TMsgBoxPresenterScope FScope;
};

// Each modal dialog goes to the next step in order; a dialog with no step
// left is a test failure and is cancelled.
class TDialogScript
{
public:
    using TStep = std::function<int(QDialog&)>;

    TDialogScript()
        : FScope([this](QDialog& D) {
              ++Runs;
              if (Steps.empty()) {
                  ADD_FAILURE() << "unexpected modal dialog " << D.windowTitle().toStdString();
                  return int(QDialog::Rejected);
              }
              TStep step = std::move(Steps.front());
              Steps.pop_front();
              return step(D);
          })
    {}

    TDialogScript& Then(TStep Step)
    {
        Steps.push_back(std::move(Step));
        return *this;
    }

    // A step that finds the dialog as T, lets Fn fill it and returns Fn's
    // result code.
    template <typename T> TDialogScript& ThenAs(std::function<int(T&)> Fn)
    {
        return Then([Fn](QDialog& D) {
            auto* typed = dynamic_cast<T*>(&D);
            if (!typed) {
                ADD_FAILURE() << "unexpected dialog " << D.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            return Fn(*typed);
        });
    }

    // The colour dialog confirmed with a colour (0xAARRGGBB: alpha is the
    // opacity).
    TDialogScript& ChooseColor(trv::TColor32 Color)
    {
        return ThenAs<trw::TColorChooserDialog>([Color](trw::TColorChooserDialog& D) {
            D.SetSelectedColor(trv::ColorFromRGB((Color >> 16) & 0xFF, (Color >> 8) & 0xFF, Color & 0xFF));
            D.SetSelectedOpacity(static_cast<uint8_t>(Color >> 24));
            return int(QDialog::Accepted);
        });
    }

    std::deque<TStep> Steps;
    int Runs = 0;

private:
    trv::TModalDialogRunnerScope FScope;
};

} // namespace gpntest
