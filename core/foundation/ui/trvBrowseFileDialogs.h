#pragma once

// Open and save dialogs set up in one call. Each runs one modal QFileDialog
// (through TModalDialog, so tests can answer it) and returns whether the user
// confirmed; only then is the chosen file written back. The dialog starts in
// the folder the current value names, or the folder of the file it names.
// Filters are written "Name|*.a;*.b|Name2|*.c" (see TCommonDialogFilters).

#include <QString>
#include <QStringList>

class QLineEdit;

namespace trv {

// A save dialog asks before replacing a file and appends DefaultExt (with or
// without its leading ".") to a name typed without an extension.
bool BrowseForFileSave(const QString& Title, QString& FileName, const QString& Filter,
                       const QString& DefaultExt);
bool BrowseForFileSave(const QString& Title, QLineEdit* Edit, const QString& Filter,
                       const QString& DefaultExt);
bool BrowseForFileOpen(const QString& Title, QString& FileName, const QString& Filter);
bool BrowseForFileOpen(const QString& Title, QLineEdit* Edit, const QString& Filter);

// The dialog's form of a filter text: "Name (*.a *.b)" per filter.
QStringList FileDialogNameFilters(const QString& Filter);

} // namespace trv
