#pragma once

// The per-user and shared folders the system keeps its files in. Each
// function creates a missing per-user folder and returns its path without a
// trailing separator, or an empty text when this platform has no such folder.

#include <QString>

#include <cstdint>

namespace trv {

class TSpecialFolders
{
public:
    TSpecialFolders() = delete;

    // Folder identifiers, as the original system numbered them.
    enum : int32_t
    {
        CSIDL_PERSONAL = 0x05,
        CSIDL_APPDATA = 0x1A,
        CSIDL_LOCAL_APPDATA = 0x1C,
        CSIDL_COMMON_APPDATA = 0x23,
        CSIDL_WINDOWS = 0x24,
        CSIDL_SYSTEM = 0x25,
        CSIDL_PROGRAM_FILES = 0x26,
        CSIDL_MYPICTURES = 0x27,
        CSIDL_COMMON_DOCUMENTS = 0x2E,
    };

    // True and Path set when the folder exists (or could be created); false
    // and Path untouched otherwise.
    static bool GetSpecialFolderString(QString& Path, int32_t PathID);

    static QString GetAppData();         // roaming application data: ~/.local/share
    static QString GetCommonAppData();   // data shared by all users: the first system data folder
    static QString GetCommonDocuments(); // none on this platform
    static QString GetLocalAppData();    // local application data: ~/.config
    static QString GetMyPictures();
    static QString GetPersonal(); // documents
    static QString GetProgramFiles();
    static QString GetSystem();  // none on this platform
    static QString GetWindows(); // none on this platform
};

} // namespace trv
