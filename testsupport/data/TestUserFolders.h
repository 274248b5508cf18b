#pragma once

// The per-user folders of a test or benchmark process moved into a folder
// of its own, so that no run touches the real user's places, settings or
// caches.

#include <QString>

namespace trvtest {

// Makes "data", "config", "Documents" and "runtime" (for the owner only) in
// Root and points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DOCUMENTS_DIR and
// XDG_RUNTIME_DIR at them. Call before the application object is made.
void MoveUserFoldersInto(const QString& Root);

} // namespace trvtest
