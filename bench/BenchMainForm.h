#pragma once

// The main window as the viewer benchmarks show it: 1240 x 740, the base
// data store in "bench-store" of the (moved) home folder, no update check and
// no Getting Started; and the message boxes it raises answered at once.

#include "TestUserFolders.h"
#include "skvAppConfig.h"
#include "skvMainForm.h"
#include "trvMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace benchform {

// The application of a viewer benchmark: the per-user folders moved into a
// temporary home, offscreen unless a platform is set, and the Getting
// Started box, shown once ever, marked as seen so it never pops up in the
// middle of the timings.
class TBenchApp
{
public:
    TBenchApp(int& Argc, char** Argv)
    {
        trvtest::MoveUserFoldersInto(Home.path());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        skv::TAppConfig::SetShownGettingStarted(true);
        skv::TAppConfig::SaveConfig();
    }
    QString HomePath() const { return Home.path(); }

private:
    QTemporaryDir Home;
    std::unique_ptr<QApplication> App;
};

inline QString BenchStoreDir()
{
    return QDir::home().filePath("bench-store");
}

inline std::unique_ptr<skv::TMainForm> ShowMainForm()
{
    skv::TMainForm::TOptions o;
    o.BasePkgStoreDir = BenchStoreDir();
    o.Params = QStringList();
    o.CheckForUpdate = false;
    o.ShowGettingStarted = false;
    auto form = std::make_unique<skv::TMainForm>(o);
    form->resize(1240, 740);
    form->show();
    return form;
}

// A presenter for trv::TMsgBoxPresenterScope: the box is written to the
// standard error and answered OK (a country without base data is told once).
inline uint32_t AnswerBox(const trv::TMsgBoxRequest& R)
{
    std::fprintf(stderr, "box: %s: %s\n", qPrintable(R.Title), qPrintable(R.Text));
    return uint32_t(trv::IDOK);
}

} // namespace benchform
