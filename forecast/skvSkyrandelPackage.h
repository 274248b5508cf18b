#pragma once

#include "skForecastID.h"
#include "trvType.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>

typedef struct zip zip_t;

namespace sk {

using TSharedSingleArray = std::shared_ptr<const trv::TSingleArray>;

// The description of a package ("Info.xml").
class TSkyrandelPackageInfo
{
public:
    QString CountryCode;
    QString CountryName;
    TForecastID ForecastID;
    int32_t Level = 0;
    QStringList Vars;
    double PubDate = 0;
};

// Arrays read from a package, by key: "_var=<var>;_id=<calendar month>" for
// month grids, the member name for coordinate arrays. Arrays are shared,
// not copied: holders treat them as read-only.
class TSkyrandelPackageCache
{
public:
    static QString Key(const QString& VarName, int32_t ID);

    bool HasData(const QString& Key) const { return FData.contains(Key); }
    bool HasData(const QString& VarName, int32_t ID) const { return HasData(Key(VarName, ID)); }
    // A missing key raises EArgumentOutOfRangeException "Item not found".
    TSharedSingleArray GetData(const QString& Key) const;
    TSharedSingleArray GetData(const QString& VarName, int32_t ID) const { return GetData(Key(VarName, ID)); }
    // Replaces an existing entry; an empty array is not stored.
    void SetData(const QString& Key, TSharedSingleArray Data);
    void SetData(const QString& VarName, int32_t ID, TSharedSingleArray Data)
    {
        SetData(Key(VarName, ID), std::move(Data));
    }

private:
    QHash<QString, TSharedSingleArray> FData;
};

// A forecast or climatology package (".skpkg"): a zip archive with
// "Info.xml", per variable the monthly grids "<var>\NN.dat" and the
// coordinates "<var>\lats.dat", "<var>\lons.dat", and assets under "assets\".
// Members are found under either separator; messages name them with "/".
class TSkyrandelPackage
{
public:
    TSkyrandelPackage();
    ~TSkyrandelPackage();
    TSkyrandelPackage(const TSkyrandelPackage&) = delete;
    TSkyrandelPackage& operator=(const TSkyrandelPackage&) = delete;

    // An open package, or the exception of the failed opening.
    static std::unique_ptr<TSkyrandelPackage> OpenPackage(const QString& FileName);

    void Open(const QString& FileName);
    void LoadInfo();
    // nullptr until the description is loaded.
    const TSkyrandelPackageInfo* Info() const { return FInfo.get(); }

    bool HasVar(const QString& VarName) const;
    // The number of month files 01, 02, ... present without a gap.
    int32_t GetFileCount(const QString& VarName);
    // The calendar months (1 to 12) of the variable's files, in file order.
    trv::TIntegerArray GetMonths(const QString& VarName);
    // The grid of calendar month MonthIndex (1 to 12).
    TSharedSingleArray ReadMonthData(const QString& VarName, int32_t MonthIndex, bool UseCache);
    void ReadVarGrid(const QString& VarName, TSharedSingleArray& Lats, TSharedSingleArray& Lons);
    // Reads every month grid and coordinate member of the listed variables
    // through to its end, so that a damaged member (a CRC error, a member
    // shorter than its directory entry, a grid of a broken size) is found
    // when the package is opened, not when a panel first draws it. Raises
    // the first member's error, which names the member. The coordinates
    // stay cached; the grids are only checked, not kept, so the check costs
    // one unpacking of the package and no memory beyond one grid.
    void CheckMembers();
    bool HasAsset(const QString& AssetName) const;
    QByteArray ReadAsset(const QString& AssetName) const;

    // The most bytes one member may unpack to; larger members are refused
    // so that a hostile package cannot exhaust memory. An option of each
    // package (the description is read at the default when opening).
    static constexpr int64_t DefaultMaxMemberSize = int64_t(256) * 1024 * 1024;
    int64_t MaxMemberSize() const { return FMaxMemberSize; }
    void SetMaxMemberSize(int64_t Bytes) { FMaxMemberSize = Bytes; }

private:
    int64_t IndexOf(const QString& Name) const;
    QByteArray ReadMember(int64_t Index, const QString& Name) const;
    // The size the member's directory entry declares, refused above the cap.
    int64_t MemberSize(int64_t Index, const QString& Name) const;
    // Reads the member into Buffer, which is as large as MemberSize says;
    // fails when the member does not hold exactly that many bytes.
    void ReadMemberInto(int64_t Index, const QString& Name, std::span<std::byte> Buffer) const;
    // Reads a month grid member whole into Cells: the integers' bits, not
    // yet turned into floats (trv::ScaledIntBitsToSingles does that).
    void ReadGridMember(int64_t Index, const QString& Member, trv::TSingleArray& Cells);
    TSharedSingleArray ReadCoordinates(const QString& Member, const QString& MissingMessage);

    bool FOpen = false;
    int64_t FMaxMemberSize = DefaultMaxMemberSize;
    zip_t* FZip = nullptr;
    std::unique_ptr<TSkyrandelPackageInfo> FInfo;
    TSkyrandelPackageCache FCache;
    QHash<QString, int32_t> FFileCounts;
};

} // namespace sk
