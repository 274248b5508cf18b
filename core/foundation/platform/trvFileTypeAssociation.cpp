/*
 * Keeps one extension's file type in registry keys and mirrors it in two files for the desktop, a
 * MIME package and a desktop entry. Save writes the keys first and then calls Publish; Delete
 * removes both keys and calls Unpublish in between. Save and Load steer one registry object from
 * key to key, so each read or write of a default value depends on the open just before it. The two
 * file names come from FFileTypeName alone, so Unpublish finds the files without knowing the
 * extension.
 */
#include "trvFileTypeAssociation.h"

#include "trvFileIO.h"
#include "trvFileReplacer.h"
#include "trvRegistryUtils.h"
#include "trvSpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace trv {

namespace {

// The file type's name becomes part of file names below the user's data
// folder: it must be one plain name.
bool IsPlainName(const QString& Name)
{
    // Separators, "." and ".." could lead out of the folder the files belong in, and an empty name
    // would leave nothing to tell one type's files from another's.
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
           !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && !Name.contains(QChar(0));
}

// A text on one line: a line break would start a new key in a desktop entry.
QString OneLine(QString Text)
{
    for (QChar& C : Text)
        if (C.unicode() < 32)
            C = QLatin1Char(' ');
    return Text;
}

QString XmlEscaped(const QString& Text)
{
    // Control characters go first, since XML 1.0 forbids most of them even when escaped. The
    // escaping covers the double quote too, which the glob pattern needs as it stands inside an
    // attribute.
    return OneLine(Text).toHtmlEscaped();
}

QString MimeTypeOf(const QString& FileTypeName)
{
    QString Subtype;
    for (const QChar C : FileTypeName) {
        const bool Allowed = (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ||
                             (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char('.') ||
                             C == QLatin1Char('+') || C == QLatin1Char('-');
        // Letters that have a lower case form are folded, and other characters outside the allowed
        // set become "-": "Map File" gives "application/x-trv-map-file". Two names can therefore
        // share one MIME type, as "a b" and "a-b" do.
        const QChar Lower = LoCase(C);
        Subtype += Allowed || Lower != C ? Lower : QLatin1Char('-');
    }
    return QStringLiteral("application/x-trv-") + Subtype;
}

// The command line of a desktop entry: "%1" (quoted or not) becomes the
// entry's file code, any other "%" is written doubled.
QString DesktopExec(const QString& Command)
{
    QString Exec = OneLine(Command);
    // Doubling comes before the codes are put in, or the "%" of "%f" would be doubled as well. The
    // quoted forms are replaced before the bare ones, so that the quotes go too: app "%1" becomes
    // app "%%1" and then app %f.
    Exec.replace(QLatin1String("%"), QLatin1String("%%"));
    for (const char* Code : {"\"%%1\"", "%%1", "\"%%L\"", "%%L"})
        Exec.replace(QLatin1String(Code), QLatin1String("%f"));
    return Exec;
}

QString MimePackageFile(const QString& FileTypeName)
{
    return TSpecialFolders::GetAppData() + QStringLiteral("/mime/packages/trv-") + FileTypeName +
           QStringLiteral(".xml");
}

QString DesktopEntryFile(const QString& FileTypeName)
{
    return TSpecialFolders::GetAppData() + QStringLiteral("/applications/trv-") + FileTypeName +
           QStringLiteral(".desktop");
}

void WriteWhole(const QString& FileName, const QString& Text)
{
    // The folder must be there before the file can be put into it.
    MakeFolder(QFileInfo(FileName).path());
    ReplaceFile(FileName, Text.toUtf8());
}

const QString DefaultIconKey = QStringLiteral("DefaultIcon");
const QString ShellKey = QStringLiteral("shell");
const QString CommandKey = QStringLiteral("Command");

} // namespace

void TFileTypeAssociation::Reset()
{
    FDefaultIcon.clear();
    FName.clear();
    FDefaultAction.clear();
    FExt.clear();
    FFileTypeName.clear();
    FActions.clear();
}

void TFileTypeAssociation::SetAction(const QString& ActionName, const QString& Command)
{
    FActions.insert(ActionName, Command);
}

void TFileTypeAssociation::Save()
{
    auto Registry = TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, FExt, okmReadWrite);
    Registry->WriteString(QString(), FFileTypeName);
    // From here on the same object stands at the file type's key, so the extension's default value
    // has to be written before this.
    TRegistryUtils::OpenKey(*Registry, FFileTypeName, okmReadWrite);
    Registry->WriteString(QString(), FName);
    TRegistryUtils::WriteChildKeyString(*Registry, DefaultIconKey, QString(), FDefaultIcon);
    // The object moves down to "shell", and the action keys below are relative to it: "open" is
    // written as "open\Command".
    TRegistryUtils::OpenSubkey(*Registry, ShellKey, okmReadWrite, oskmReuse);
    Registry->WriteString(QString(), FDefaultAction);
    for (auto It = FActions.constBegin(); It != FActions.constEnd(); ++It)
        TRegistryUtils::WriteChildKeyString(*Registry, It.key() + QLatin1Char('\\') + CommandKey, QString(),
                                            It.value());
    Publish();
}

void TFileTypeAssociation::Publish() const
{
    // Without a plain name or a usable extension the registry keys alone remain, and nothing is
    // written for the desktop. The extension must carry its own dot, as the glob only puts "*"
    // before it: ".trv" gives "*.trv".
    if (!IsPlainName(FFileTypeName) || FExt.isEmpty() || FExt.contains(QLatin1Char('/')))
        return;
    const QString MimeType = MimeTypeOf(FFileTypeName);
    WriteWhole(MimePackageFile(FFileTypeName),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                              "  <mime-type type=\"%1\">\n"
                              "    <comment>%2</comment>\n"
                              "    <glob pattern=\"*%3\"/>\n"
                              "  </mime-type>\n"
                              "</mime-info>\n")
                   .arg(MimeType, XmlEscaped(FName), XmlEscaped(FExt)));
    // The entry can run only one command, that of the default action; without one the MIME package
    // stands alone.
    const QString Command = FActions.value(FDefaultAction);
    if (Command.isEmpty())
        return;
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the name is not taken for a place. An empty description falls back to the file type's name.
    QString Entry = QStringLiteral("[Desktop Entry]\nType=Application\nNoDisplay=true\nName=%1\nExec=%2\n")
                        .arg(OneLine(FName.isEmpty() ? FFileTypeName : FName), DesktopExec(Command));
    if (!FDefaultIcon.isEmpty())
        Entry += QStringLiteral("Icon=%1\n").arg(OneLine(FDefaultIcon));
    Entry += QStringLiteral("MimeType=%1;\n").arg(MimeType);
    WriteWhole(DesktopEntryFile(FFileTypeName), Entry);
}

void TFileTypeAssociation::Unpublish() const
{
    // The same test as in Publish, so no file is removed under a name that Publish would have
    // refused.
    if (!IsPlainName(FFileTypeName))
        return;
    QFile::remove(MimePackageFile(FFileTypeName));
    QFile::remove(DesktopEntryFile(FFileTypeName));
}

void TFileTypeAssociation::Load(const QString& Ext)
{
    Reset();
    // Set before the first key is opened, so that the extension is known even when opening throws;
    // the static Delete relies on it.
    FExt = Ext;
    auto Registry = TRegistryUtils::OpenKey(HKEY_CLASSES_ROOT, FExt, okmReadOnly);
    FFileTypeName = Registry->ReadString(QString());
    TRegistryUtils::OpenKey(*Registry, FFileTypeName, okmReadOnly);
    FName = Registry->ReadString(QString());
    FDefaultIcon = TRegistryUtils::ReadChildKeyString(*Registry, DefaultIconKey, QString());
    TRegistryUtils::OpenSubkey(*Registry, ShellKey, okmReadOnly, oskmReuse);
    FDefaultAction = Registry->ReadString(QString());
    for (const QString& Action : TRegistryUtils::GetChildKeyNames(*Registry)) {
        // Each action gets an object of its own, while Registry stays at "shell".
        auto ActionKey = TRegistryUtils::OpenSubkey(*Registry, Action, okmReadOnly, oskmNew);
        SetAction(Action, TRegistryUtils::ReadChildKeyString(*ActionKey, CommandKey, QString()));
    }
}

void TFileTypeAssociation::Delete()
{
    if (!FExt.isEmpty())
        TRegistryUtils::DeleteKey(HKEY_CLASSES_ROOT, QString(), FExt, true);
    Unpublish();
    if (!FFileTypeName.isEmpty())
        TRegistryUtils::DeleteKey(HKEY_CLASSES_ROOT, QString(), FFileTypeName, true);
}

void TFileTypeAssociation::Delete(const QString& Ext)
{
    TFileTypeAssociation Association;
    try {
        Association.Load(Ext);
    } catch (const std::exception&) {
        // What could be read is deleted all the same.
    }
    Association.Delete();
}

} // namespace trv
