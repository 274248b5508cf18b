/*
 * Runs the open and save dialogs behind the four browse functions, which differ only in direction
 * and in where the file name is kept. The QLineEdit forms copy the text out, run the same dialog
 * as the QString forms and write the text back after a confirmed choice. RunFileDialog does the
 * common work: set up the dialog, run it modally and take the first selected file.
 */
#include "trvBrowseFileDialogs.h"

#include "trvMessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace trv {

namespace {

// A path that exists neither as a folder nor as a file leaves the dialog's own starting folder.
// For an existing "/data/a.txt" the dialog starts in "/data".
void SetInitialFolder(QFileDialog& Dialog, const QString& Location)
{
    if (Location.isEmpty())
        return;
    const QFileInfo Info(Location);
    if (Info.isDir())
        Dialog.setDirectory(Info.absoluteFilePath());
    else if (Info.isFile())
        Dialog.setDirectory(Info.absolutePath());
}

bool RunFileDialog(bool Save, const QString& Title, QString& FileName, const QString& Filter,
                   const QString& DefaultExt)
{
    QFileDialog Dialog(nullptr, Title);
    if (Save) {
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        // Both ".txt" and "txt" give the suffix "txt".
        Dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt);
    } else {
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        Dialog.setFileMode(QFileDialog::ExistingFile);
    }
    SetInitialFolder(Dialog, FileName);
    if (!Filter.isEmpty())
        Dialog.setNameFilters(FileDialogNameFilters(Filter));
    if (TModalDialog::Exec(Dialog) != QDialog::Accepted)
        return false;
    // FileName is assigned only after the checks below, so the caller's value survives a cancelled
    // or empty choice.
    const QStringList Chosen = Dialog.selectedFiles();
    if (Chosen.isEmpty() || Chosen.first().isEmpty())
        return false;
    FileName = Chosen.first();
    return true;
}

bool RunForEdit(bool Save, const QString& Title, QLineEdit* Edit, const QString& Filter,
                const QString& DefaultExt)
{
    // The dialog works on a copy, so the edit's text changes, and its signals fire, only after a
    // confirmed choice.
    QString FileName = Edit->text();
    if (!RunFileDialog(Save, Title, FileName, Filter, DefaultExt))
        return false;
    Edit->setText(FileName);
    return true;
}

} // namespace

QStringList FileDialogNameFilters(const QString& Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Result;
    // Parts are taken in pairs of name and patterns; a last name without patterns is dropped.
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)".
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        const QStringList Patterns = Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The two-argument form of arg fills both places in one pass, so a "%1" or "%2" inside a
        // filter name stays as it is.
        Result << QStringLiteral("%1 (%2)").arg(Parts[I], Patterns.join(QLatin1Char(' ')));
    }
    return Result;
}

bool BrowseForFileSave(const QString& Title, QString& FileName, const QString& Filter,
                       const QString& DefaultExt)
{
    return RunFileDialog(true, Title, FileName, Filter, DefaultExt);
}

bool BrowseForFileSave(const QString& Title, QLineEdit* Edit, const QString& Filter,
                       const QString& DefaultExt)
{
    return RunForEdit(true, Title, Edit, Filter, DefaultExt);
}

bool BrowseForFileOpen(const QString& Title, QString& FileName, const QString& Filter)
{
    return RunFileDialog(false, Title, FileName, Filter, QString());
}

bool BrowseForFileOpen(const QString& Title, QLineEdit* Edit, const QString& Filter)
{
    return RunForEdit(false, Title, Edit, Filter, QString());
}

} // namespace trv
