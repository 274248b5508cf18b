// Base-data archives: extraction into the country's folder, then the
// extracted description and its layers.
#include "FuzzSupport.h"
#include "skvBasePkg.h"
#include "skvBasePkgLocalStore.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <zip.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Checks the XML members from memory first, with the step's default limits, before the store
    // extracts anything.
    trvfuzz::CheckZippedXmlPromise(trvfuzz::Bytes(Data, Size));
    trvfuzz::ClearFolder();
    const QString Archive = trvfuzz::WriteFile("a.zip", trvfuzz::Bytes(Data, Size));
    int Error = 0;
    zip_t* Zip = zip_open(QFile::encodeName(Archive).constData(), ZIP_RDONLY, &Error);
    if (!Zip)
        return 0;
    const QString Store = trvfuzz::Folder() + "/store";
    try {
        sk::TBasePkgLocalStore Local(Store);
        // The same 4194304 bytes that CheckZippedXmlPromise takes as its default size limit.
        Local.SetMaxExtractSize(4 << 20);
        // Caught separately so that a refused archive does not end the run: HasData is still
        // asked, and whatever it reports as present is opened.
        try {
            Local.AddData("NZ", Zip);
        } catch (const trv::Exception&) {
        }
        if (Local.HasData("NZ")) {
            Local.GetInfo("NZ");
            Local.Open("NZ");
        }
    } catch (const trv::Exception&) {
    }
    zip_discard(Zip);
    // Nothing may land outside the store.
    QDirIterator Files(trvfuzz::Folder(),
                       QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                       QDirIterator::Subdirectories);
    // Directories, hidden and system entries are walked too. Only the archive itself and paths
    // beginning with Store pass; an entry written beside them, such as files/x, traps.
    while (Files.hasNext()) {
        const QString Path = Files.next();
        if (Path != Archive && !Path.startsWith(Store))
            __builtin_trap();
    }
    return 0;
}
