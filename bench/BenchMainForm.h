#pragma once

// The main window as the viewer benchmarks show it: 1240 x 740, the base
// data store in "bench-store" of the (moved) home folder, no update check and
// no Getting Started; and the message boxes it raises answered at once.

#include "skvMainForm.h"
#include "trvMessageBox.h"

#include <QDir>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace benchform {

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
