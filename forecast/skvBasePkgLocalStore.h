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
    // Creates the folder when missing; an empty Path raises
    // EArgumentException "Path".
    explicit TBasePkgLocalStore(const QString& Path);

    const QString& Path() const { return FPath; }
    QString GetPath(const QString& CountryCode) const;
    bool HasData(const QString& CountryCode) const;
    // "No data available" when HasData is false.
    std::unique_ptr<TBasePkgInfo> GetInfo(const QString& CountryCode) const;
    std::unique_ptr<TBasePkg> Open(const QString& CountryCode) const;

    // Extracts every member of ZipFile into the country's folder. Members
    // whose names are absolute or lead outside the folder, and symbolic
    // links, are skipped. A new "Info.xml" (any case of the name) replaces the
    // stored one: that is removed first and the new one written last, so an
    // interrupted extraction never passes for complete data. Raises when
    // the members would write more than MaxExtractSize bytes in all.
    void AddData(const QString& CountryCode, zip_t* ZipFile) const;

    // Deletes the country folders (those holding "info.xml" in any case).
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
