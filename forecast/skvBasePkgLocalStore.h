#pragma once

#include "skvBasePkg.h"

#include <QString>
#include <memory>

typedef struct zip zip_t;

namespace sk {

// The per-user store of unpacked base data: one folder per country code.
// Country codes come from the service, so each is checked before it names a
// folder (EUnsafeName).
class TBasePkgLocalStore
{
public:
    // Creates the folder when missing (trv::MakeFolder's EInOutError when it
    // cannot), and puts back a country's set an update killed part-way had
    // set aside; an empty Path raises EArgumentException "Path".
    explicit TBasePkgLocalStore(const QString& Path);

    const QString& Path() const { return FPath; }
    QString GetPath(const QString& CountryCode) const;
    bool HasData(const QString& CountryCode) const;
    // "No data available" when HasData is false.
    std::unique_ptr<TBasePkgInfo> GetInfo(const QString& CountryCode) const;
    std::unique_ptr<TBasePkg> Open(const QString& CountryCode) const;

    // Extracts every member of ZipFile into the country's data; files the
    // archive does not hold stay, and so does the stored "Info.xml" when the
    // archive brings none (a new one in any case of its name is stored as
    // "Info.xml"). Members whose names are absolute or lead outside the
    // folder, and symbolic links, are skipped.
    //
    // The stored data stay whole and in use until the new set is whole on
    // disk: the new set is made beside them in GetUpdatePath (the stored
    // files hard-linked in, so an update takes room only for what it brings;
    // the members written over those links through the save routine; the
    // description last), then put in the country folder's place with one
    // exchange of names, and the old set removed. Writing over the old
    // folder, even with the old description kept to the end, would leave a
    // kill part-way a folder of old and new files that is neither set; this
    // way a kill at any moment leaves one set or the other, whole. A refused
    // write (a full disk: the save routine's "Cannot write file "…". No space
    // left on device") or more than MaxExtractSize bytes raise with the
    // stored data untouched and the update's folder gone. Symbolic links in
    // the stored folder are not the store's and are not carried over.
    void AddData(const QString& CountryCode, zip_t* ZipFile) const;
    // Where AddData makes the country's new data: ".<code>.update" beside its
    // folder. What a kill left there, and under ".<code>.update~" (where the
    // file system cannot exchange names, the old set passes through it), is
    // removed by the next AddData and by Clear; a set left whole there while
    // the country's folder is missing is put back first.
    QString GetUpdatePath(const QString& CountryCode) const;

    // Deletes the country folders (those holding "info.xml" in any case) and
    // what unfinished updates left.
    // A folder that cannot be deleted whole stays, and then EInOutError
    // names each once all were tried.
    void Clear() const;

    // An option of each store: the most bytes one archive may write.
    static constexpr int64_t DefaultMaxExtractSize = int64_t(2) * 1024 * 1024 * 1024;
    int64_t MaxExtractSize() const { return FMaxExtractSize; }
    void SetMaxExtractSize(int64_t Bytes) { FMaxExtractSize = Bytes; }

private:
    QString FPath;
    int64_t FMaxExtractSize = DefaultMaxExtractSize;
};

} // namespace sk
