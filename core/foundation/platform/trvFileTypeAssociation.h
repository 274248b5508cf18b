#pragma once

// One file extension's registration under HKEY_CLASSES_ROOT, all in the keys'
// default values:
//   <Ext>                                  -> FileTypeName
//   <FileTypeName>                         -> Name (the description)
//   <FileTypeName>\DefaultIcon             -> DefaultIcon
//   <FileTypeName>\shell                   -> DefaultAction
//   <FileTypeName>\shell\<action>\Command  -> the action's command line
// Saving also tells the desktop: a MIME package "mime/packages/trv-<FileTypeName>.xml"
// (type "application/x-trv-<name>", a glob on the extension, the description)
// and, when the default action has a command, a hidden desktop entry
// "applications/trv-<FileTypeName>.desktop" that opens such files with it
// ("%1" becomes the entry's "%f"), both in the user's data folder. They are
// written only for a file type name that is one plain name, and take effect
// when the desktop next updates its MIME database. Deleting removes them.

#include <QMap>
#include <QString>

namespace trv {

// Action name -> command line, enumerated in name order.
using TFileTypeActions = QMap<QString, QString>;

class TFileTypeAssociation
{
public:
    QString Ext() const { return FExt; }
    void SetExt(const QString& Value) { FExt = Value; }
    QString FileTypeName() const { return FFileTypeName; }
    void SetFileTypeName(const QString& Value) { FFileTypeName = Value; }
    QString Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    QString DefaultIcon() const { return FDefaultIcon; }
    void SetDefaultIcon(const QString& Value) { FDefaultIcon = Value; }
    QString DefaultAction() const { return FDefaultAction; }
    void SetDefaultAction(const QString& Value) { FDefaultAction = Value; }
    const TFileTypeActions& Actions() const { return FActions; }

    void Reset();
    void SetAction(const QString& ActionName, const QString& Command);
    // Writes the layout above; actions already registered but not held here
    // stay.
    void Save();
    // Reset, then reads the registration of Ext. Every key must exist:
    // Exception "Failed to open registry key" otherwise, with the fields read
    // so far kept.
    void Load(const QString& Ext);
    // Deletes the extension's key and the file type's key with their subkeys.
    void Delete();
    // Loads and deletes what was found; the extension's key goes even when
    // its file type cannot be read.
    static void Delete(const QString& Ext);

private:
    void Publish() const;
    void Unpublish() const;

    QString FDefaultIcon;
    QString FName;
    QString FDefaultAction;
    QString FExt;
    TFileTypeActions FActions;
    QString FFileTypeName;
};

} // namespace trv
