#pragma once

// Asks for the name of a new folder of the resource browser.

#include <QDialog>

class QLineEdit;

namespace trw {

class TResBrowserFolder;

class TResBrowserNewFolderDialog : public QDialog
{
public:
    explicit TResBrowserNewFolderDialog(QWidget* Parent = nullptr);

    TResBrowserFolder* CurrentFolder() const { return FFolder; }
    void SetCurrentFolder(TResBrowserFolder* Value) { FFolder = Value; }
    QString NewFolderName() const;
    QLineEdit* FolderNameEdit() const { return edFolderName; }

private:
    // Closes only for a valid name that no subfolder has yet.
    void OKClick();

    TResBrowserFolder* FFolder = nullptr;
    QLineEdit* edFolderName;
};

} // namespace trw
