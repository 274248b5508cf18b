#pragma once

// Folder choosers: one modal QFileDialog in folder mode (through
// TModalDialog, so tests can answer it). On confirmation the folder is
// written back with a trailing "/"; on cancel it is left as it was.

#include <QString>

class QWidget;

namespace trv {

// Owned by the active window; the user may create folders.
bool BrowseForFolderDlg(const QString& Title, QString& Folder);
// Owned by Owner; creating folders only when AllowNewFolder.
bool SelectDirectoryDialog(QWidget* Owner, const QString& Title, QString& Directory, bool AllowNewFolder);

} // namespace trv
