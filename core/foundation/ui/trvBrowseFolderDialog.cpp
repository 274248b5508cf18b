/*
 * Runs the folder dialog behind both choosers, which differ in the owner window and in whether
 * folders may be created. The caller's folder is only an output: it does not set where the dialog
 * starts.
 */
#include "trvBrowseFolderDialog.h"

#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvWindowUtils.h"

#include <QFileDialog>
#include <QFileInfo>

namespace trv {

namespace {

bool RunFolderDialog(QWidget* Owner, const QString& Title, QString& Folder, bool AllowNewFolder)
{
    QFileDialog Dialog(Owner, Title);
    Dialog.setFileMode(QFileDialog::Directory);
    Dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // In read-only mode QFileDialog offers no way to create, rename or delete, so this option
    // carries AllowNewFolder.
    Dialog.setOption(QFileDialog::ReadOnly, !AllowNewFolder);
    if (TModalDialog::Exec(Dialog) != QDialog::Accepted)
        return false;
    const QStringList Chosen = Dialog.selectedFiles();
    // Only a real folder is an answer.
    if (Chosen.isEmpty() || !QFileInfo(Chosen.first()).isDir())
        return false;
    // Written with the trailing delimiter, so callers can append a file name directly.
    Folder = IncludeTrailingPathDelimiter(Chosen.first());
    return true;
}

} // namespace

bool BrowseForFolderDlg(const QString& Title, QString& Folder)
{
    return RunFolderDialog(GetActiveScreenHandle(), Title, Folder, true);
}

bool SelectDirectoryDialog(QWidget* Owner, const QString& Title, QString& Directory, bool AllowNewFolder)
{
    return RunFolderDialog(Owner, Title, Directory, AllowNewFolder);
}

} // namespace trv
