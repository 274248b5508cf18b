#pragma once

// Whether a folder can be written to, and a restart of a program with
// administrator rights (through pkexec), marked by the switch "-uacrelaunch"
// so that the restarted program can recognise itself. A caller probes with
// InitToken, CheckForWrite (or CheckForCreate) and FreeToken.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace trv {

enum TCheckForResult
{
    cfcOK,
    cfcFolderDoesNotExist,
    cfcFolderCouldNotBeCreated,
    cfcFileCreateFailed,
    cfcCouldNotGetWrite
};

struct TUACHelperToken
{
    int32_t ID = 0;
    QString Path;     // the folder to probe
    QString Filename; // the probe file, empty until one was created
    bool AllowDirCreate = false;
};

class TUACHelper
{
public:
    TUACHelper() = delete;

    static inline const QString RelaunchSwitch = QStringLiteral("-uacrelaunch");

    // ID is random in 0 to 0x3FFFFFFE.
    static void InitToken(TUACHelperToken& Token, const QString& Path, bool CreateDir = false);
    // Creates the probe file "TestFile<ID>" in the folder (creating the folder
    // first when allowed); it stays until FreeToken. A symbolic link in its
    // place is not followed.
    static TCheckForResult CheckForCreate(TUACHelperToken& Token);
    // Opens the probe file for writing, creating it first when there is none.
    static TCheckForResult CheckForWrite(TUACHelperToken& Token);
    // Deletes the probe file (a missing one is no error) and forgets it.
    static void FreeToken(TUACHelperToken& Token);

    // Starts Filename with administrator rights and Params followed by
    // "-uacrelaunch"; true when the start was accepted. Params is split as a
    // shell would split it, without a shell.
    static bool LaunchAsAdmin(const QString& Filename, const QString& Params);
    // The parameters are passed as they are, each one argument (no quoting
    // or splitting that a quotation mark inside one could upset).
    static bool LaunchAsAdmin(const QString& Filename, const QStringList& Params);

    // Whether a parameter is exactly "-uacrelaunch" (case matters).
    static bool StartedFromRelaunch();
    static bool StartedFromRelaunch(const QStringList& Params);
};

} // namespace trv
