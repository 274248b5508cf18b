#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct stat;

namespace trv {

// Whether two stat() results are of one file (the same device and inode):
// a name seen twice still leads to the file first opened.
bool IsSameFile(const struct stat& A, const struct stat& B);

// The file version "major.minor.release.build" of a program file: of the
// running program when FileName is empty or names its executable (the
// application's version, else the project version it was built with). Other
// files carry no version here: the empty text.
QString GetVersion(const QString& FileName);
// "major.minor" of GetVersion, or the whole text when it has no dot.
QString GetVersionInitalString(const QString& FileName);

// The companion of FileName with the extension Ext (".dbf", ".shx", ".prj",
// ".doc", ".img", ".dvc"): FileName with its extension replaced when that
// file exists; otherwise the first file of the same folder, in name order,
// whose name equals it with A to Z folded; otherwise the replaced name, which
// then does not exist (callers name it in their errors).
QString FindCompanionFile(const QString& FileName, const QString& Ext);

// Appends Path + name of every file matching Mask in Path (hidden files
// included), and with Recurse of every file in the non-hidden subfolders;
// returns the number of items List holds afterwards. Path ends with a
// separator ("/" or "\\"); names are listed sorted.
int FindFiles(const QString& Path, const QString& Mask, bool Recurse, QStringList& List);

// Copies or moves the folder Source to Destination (into it, under its own
// name, when Destination is an existing folder); true on success.
bool CopyDir(const QString& Source, const QString& Destination);
bool MoveDir(const QString& Source, const QString& Destination);
// Removes the folder and everything in it.
bool DelDir(const QString& Folder);
// One folder operation: "COPY", "DELETE", "MOVE" or "RENAME" (A to Z folded).
// With RenameOnCollision a copy or move whose target exists gets a free name
// ("<name> (2)"). The confirmation and progress flags have no effect: these
// operations never ask and show nothing. False when Source is no folder.
bool File_DirOperations_Datail(const QString& Operation, bool RenameOnCollision, bool NoConfirmation,
                               bool Silent, bool SimpleProgress, const QString& Source,
                               const QString& Destination);

// Makes Folder and its missing parents; EInOutError "Cannot create the
// folder "<Folder>". <the system's reason>" when it cannot. Every folder the
// program makes is made here, so that each refusal says why.
void MakeFolder(const QString& Folder);
// MakeFolder for those who go on without the folder: the empty text once it
// is there, else why not, in MakeFolder's words.
QString TryMakeFolder(const QString& Folder);

// Puts the folder Staged, a sibling of Folder, in Folder's place in one step
// (an exchange of the two names), so that whoever looks finds Folder's old
// content or the new one, whole, never neither; a kill at any moment leaves
// one of them there. Afterwards Staged names what Folder held, and is gone
// when there was no Folder. Where the file system cannot exchange names,
// Folder moves to Staged's name through a third name and back on failure: a
// kill between those renames leaves the old content whole under the third
// name (FolderPutAside), not under Folder. EInOutError with the system's
// reason.
void PutFolderInPlace(const QString& Staged, const QString& Folder);
// That third name: "<Staged>~".
QString FolderPutAside(const QString& Staged);

// Deletes the file even when it is read-only; false when it does not exist.
bool ForceFileDelete(const QString& FileName);
// Deletes every file matching Mask (a path with wild cards); false when
// nothing matches.
bool DelFiles(const QString& Mask);
// Empties and removes the folder; a subfolder whose name begins with a dot
// is left in place, and the answer is then false.
bool DelDirTree(const QString& Folder);
// True when the file exists and is open in this or another process of the
// user (or cannot be opened for reading and writing).
bool IsFileInUse(const QString& FileName);

// A new, empty file in the user's temporary folder (below SubFolder when
// given), created atomically with mode 0600: each "*" of Mask becomes a random
// number from 0 to 9998, drawn again until the name is free. An empty Mask
// gives the folder itself. EInOutError when no free name is found.
QString GetTempFileName(const QString& SubFolder, const QString& Mask);
// The same for a new folder (mode 0700).
QString GetTempFolder(const QString& SubFolder, const QString& Mask);

// A file that a write may take without replacing anything of the user's
// (a PDF that stands in for a printer): the first of File, "<name> (2).<ext>",
// "<name> (3).<ext>", ... for which none of the files FilesOf names for it
// exists, not even as a dangling link. FilesOf gives the files one write
// under that name makes (one file per page); without it, the name alone.
// EInOutError when 10,000 names are taken.
using TFilesOfName = std::function<QStringList(const QString& Name)>;
QString FreeFileName(const QString& File, const TFilesOfName& FilesOf = {});

// Where File, a file nobody named, can be written: File, its folder made when
// missing (a new account may have no documents folder yet), or, when the
// folder cannot be made, the home folder under the same name.
QString WritableFileName(const QString& File);

// The last folder name of a path (the folder of a path that names an existing
// file); the empty text for a text of fewer than two characters.
QString GetFinalDirectoryName(const QString& Path);

} // namespace trv
