#pragma once

// Main-window options for tests: the given base-data store, no command-line
// switches, no update check, no Getting Started slides on a first start.

#include "skvMainForm.h"

namespace skvtest {

inline skv::TMainForm::TOptions TestFormOptions(const QString& StoreDir)
{
    skv::TMainForm::TOptions o;
    o.BasePkgStoreDir = StoreDir;
    o.Params = QStringList();
    o.CheckForUpdate = false;
    o.ShowGettingStarted = false;
    return o;
}

} // namespace skvtest
