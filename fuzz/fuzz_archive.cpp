// The compressed archive format: the entry table and extracting every entry.
#include "FuzzSupport.h"
#include "trvCompress.h"
#include "trvSysUtils.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    trvfuzz::ClearFolder();
    const QString Archive = trvfuzz::WriteFile("a.trz", trvfuzz::Bytes(Data, Size));
    try {
        trv::TTrevDecompressor Decompressor(Archive);
        Decompressor.SetMaxEntrySize(1 << 20);
        // Agrees to each overwrite request, so entries that share a name do not stop the
        // extraction; the last flag keeps the value it came with.
        Decompressor.SetOnOverwriteRequest(
            [](void*, const QString&, const trv::TFileEntry&, bool& Allow, bool&) { Allow = true; });
        // Looks up each name the table holds; the index returned is not compared, as duplicate
        // names may share one.
        for (int32_t i = 0; i < Decompressor.FileEntryCount(); ++i)
            Decompressor.IndexOfFileName(Decompressor.GetFileEntryAt(i).FileName);
        QStringList Errors;
        Decompressor.ExtractAllTo(trvfuzz::Folder() + "/out", Errors);
    } catch (const trv::Exception&) {
    }
    return 0;
}
