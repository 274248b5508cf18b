#pragma once

#include "skForecastID.h"
#include "trvSysUtils.h"
#include "trvType.h"
#include "trvXml.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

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
    // Each name once, where it is first listed.
    QStringList Vars;
    double PubDate = 0;
};

// Arrays read from a package, by key: "_var=<var>;_id=<calendar month>" for
// month grids, the member name for coordinate arrays. Arrays are shared,
// not copied: holders treat them as read-only, and an array the cache lets
// go stays whole for whoever still holds it.
//
// The cache keeps at most MaxBytes of arrays: storing one beyond that lets
// go of the least recently stored or taken first, and an array larger than
// half the budget is not kept. It is there for a user comparing two months,
// stepping back and forth between them: the month a panel showed a moment
// ago comes back without being read and unpacked again, which for a global
// 0.1-degree month costs about half of the step. So the default holds two
// such months; more would only hold memory, since a panel's render keeps the
// grid it draws while it needs it. Without a bound every month a panel had
// shown stayed until the package closed: gigabytes for a package of a few
// global variables.
class TSkyrandelPackageCache
{
public:
    // Two global 0.1-degree months (24.7 MiB each) with their coordinates,
    // or every month of a few regional variables. The largest grids the open
    // lets through (32 MiB, drawn as 256 MiB of image and bitmap) are more
    // than half of it and not kept, so that a panel showing them stays
    // within 300 MB of the window.
    static constexpr int64_t DefaultMaxBytes = int64_t(56) * 1024 * 1024;

    static QString Key(const QString& VarName, int32_t ID);

    bool HasData(const QString& Key) const { return FData.contains(Key); }
    bool HasData(const QString& VarName, int32_t ID) const { return HasData(Key(VarName, ID)); }
    // A missing key raises EArgumentOutOfRangeException "Item not found".
    // A taken array counts as used.
    TSharedSingleArray GetData(const QString& Key);
    TSharedSingleArray GetData(const QString& VarName, int32_t ID) { return GetData(Key(VarName, ID)); }
    // Replaces an existing entry; an empty array, or one larger than half
    // the budget, is not stored (an entry under the key goes all the same).
    void SetData(const QString& Key, TSharedSingleArray Data);
    void SetData(const QString& VarName, int32_t ID, TSharedSingleArray Data)
    {
        SetData(Key(VarName, ID), std::move(Data));
    }

    int64_t MaxBytes() const { return FMaxBytes; }
    // Lets go of the least recently used arrays until the rest fit.
    void SetMaxBytes(int64_t Bytes);
    // The bytes of the arrays kept now.
    int64_t Bytes() const { return FBytes; }

private:
    struct TEntry
    {
        TSharedSingleArray Data;
        uint64_t LastUse = 0;
    };
    static int64_t BytesOf(const TSharedSingleArray& Data);
    void Remove(const QString& Key);
    void FitBudget();

    QHash<QString, TEntry> FData;
    int64_t FMaxBytes = DefaultMaxBytes;
    int64_t FBytes = 0;
    uint64_t FUses = 0;
};

// A package member that the panels could not draw or read: the message says
// why, and the package file and the member (named with "/") travel with it.
class EPackageMemberError : public trv::Exception
{
public:
    EPackageMemberError(const QString& PackageFile, const QString& Member, const QString& Message)
        : trv::Exception(Message), FPackageFile(PackageFile), FMember(Member)
    {}
    const QString& PackageFile() const { return FPackageFile; }
    const QString& Member() const { return FMember; }

private:
    QString FPackageFile;
    QString FMember;
};

// What the regrid of one month takes: the variable's coordinates and the
// month's grid, Lats.size() rows of Lons.size() cells.
struct TVarMonthGrid
{
    TSharedSingleArray Lats;
    TSharedSingleArray Lons;
    TSharedSingleArray Data;
};

// Hears how far an open or a check has come: Done of Total bytes, Total 0
// while the size of the work is not known yet (the description is being
// read). It is called before anything is read, between reads of at most
// ProgressChunk bytes and every few thousand XML tokens of the description,
// so a caller that throws from it (to cancel) stops the work within about
// that much; what it throws passes out as it is.
using TPackageProgress = std::function<void(int64_t Done, int64_t Total)>;

// A forecast or climatology package (".skpkg"): a zip archive with
// "Info.xml", per variable the monthly grids "<var>\NN.dat" and the
// coordinates "<var>\lats.dat", "<var>\lons.dat", and assets under "assets\".
// Members are found under either separator; messages name them with "/".
// Every member is read with a size limit taken from its directory entry
// before anything is made for it.
class TSkyrandelPackage
{
public:
    TSkyrandelPackage();
    ~TSkyrandelPackage();
    TSkyrandelPackage(const TSkyrandelPackage&) = delete;
    TSkyrandelPackage& operator=(const TSkyrandelPackage&) = delete;

    // An open package, or the exception of the failed opening.
    static std::unique_ptr<TSkyrandelPackage> OpenPackage(const QString& FileName,
                                                          const TPackageProgress& Progress = {});

    // The archive is opened with libzip's consistency check: a directory
    // whose names or sizes disagree with the members' own headers is refused
    // here, rather than making members look missing later.
    void Open(const QString& FileName, const TPackageProgress& Progress = {});
    // Reads "Info.xml" (at most MaxInfoSize bytes) as a stream, through the
    // reading step of trvXml (trv::TXmlStream: no entity declarations,
    // bounded nesting and nodes, InfoXmlLimits). Its own refusals ("Unable
    // to load info", "Invalid node name", a fault of the XML) name the
    // package file and "Info.xml" and say why. Besides them it refuses, with EPackageMemberError naming
    // "Info.xml", a variable name that cannot be a member folder (empty, "."
    // or "..", a path separator, longer than MaxVarNameBytes) and more than
    // MaxVars variables, as soon as the parse meets them. A variable listed
    // again is kept once, at its first place.
    void LoadInfo(const TPackageProgress& Progress = {});
    // The file the package was opened from.
    const QString& FileName() const { return FFileName; }
    // nullptr until the description is loaded.
    const TSkyrandelPackageInfo* Info() const { return FInfo.get(); }

    bool HasVar(const QString& VarName) const;
    // The number of month files 01, 02, ... present without a gap.
    int32_t GetFileCount(const QString& VarName);
    // The calendar months (1 to 12) of the variable's files, in file order.
    trv::TIntegerArray GetMonths(const QString& VarName);
    // The grid of calendar month MonthIndex (1 to 12) with the variable's
    // coordinates, checked as CheckMembers checks every month: the
    // coordinates present, finite, inside the globe, in the order the regrid
    // needs and not so fine that the regrid refuses them
    // (gpn::InterpolatedGridSize), and the grid's cell count (from the
    // member's directory entry, before anything is made for it) their
    // product. A misfit raises EPackageMemberError naming the member. With
    // UseCache the grid is kept in, and taken from, the package's cache; the
    // coordinates always are.
    TVarMonthGrid ReadCheckedMonth(const QString& VarName, int32_t MonthIndex, bool UseCache);
    // The bytes CheckMembers will read, from the directory alone (nothing is
    // read); raises what CheckMembers raises before it reads. A caller that
    // checks several packages adds them up to show one progress.
    int64_t PlannedBytes();
    // Checks every variable the description lists the way a panel reads it:
    // at least one variable, its months numbered from 01 without a gap and no
    // more than twelve, its coordinates as ReadCheckedMonth checks them, each
    // month's grid fitting them and holding at least one value, and every one
    // of these members read through to its end (a CRC error, a member
    // shorter than its directory entry). The sizes are taken from the
    // directory first, so a misfit and a package that would unpack to more
    // than MaxCheckedBytes as a whole are refused before anything is read.
    // Raises EPackageMemberError for the first member refused. The
    // coordinates stay cached; the grids are only read through, one block
    // serving them all. Progress hears the bytes read of PlannedBytes.
    void CheckMembers(const TPackageProgress& Progress = {});
    bool HasAsset(const QString& AssetName) const;
    // The asset's bytes; one larger than MaxAssetSize, or than is left of
    // MaxAssetBytes, is refused from its directory entry
    // (EPackageMemberError).
    QByteArray ReadAsset(const QString& AssetName) const;
    // The asset read as an XML document through the reading step as it
    // unpacks, XmlPieceBytes at a time (trv::TXmlPiecewiseReader): a
    // document the step refuses is unpacked no further than the piece where
    // it is refused. Refused from its directory entry as ReadAsset is; the
    // step's errors keep their text (the source is the
    // member's name) and travel nested in EPackageMemberError.
    QDomDocument ReadAssetXml(const QString& AssetName, const trv::TXmlLimits& Limits) const;

    // The bytes read between two calls of a progress.
    static constexpr int64_t ProgressChunk = int64_t(1024) * 1024;
    // What ReadAssetXml unpacks at a time: a legend refused for its nodes
    // (a thousand) is refused within its first piece.
    static constexpr size_t XmlPieceBytes = 16 * 1024;
    // A variable's name is its folder in the archive: no longer than a file
    // name may be.
    static constexpr int32_t MaxVarNameBytes = 255;

    // The limits below are options of each package; those of the
    // description are set before Open, which reads it.
    //
    // The most bytes one member may unpack to; larger members are refused
    // so that a hostile package cannot exhaust memory.
    static constexpr int64_t DefaultMaxMemberSize = int64_t(256) * 1024 * 1024;
    int64_t MaxMemberSize() const { return FMaxMemberSize; }
    void SetMaxMemberSize(int64_t Bytes) { FMaxMemberSize = Bytes; }
    // The most bytes the members CheckMembers reads may unpack to together:
    // a few variables of twelve global 0.1-degree months fit.
    static constexpr int64_t DefaultMaxCheckedBytes = int64_t(4) * 1024 * 1024 * 1024;
    int64_t MaxCheckedBytes() const { return FMaxCheckedBytes; }
    void SetMaxCheckedBytes(int64_t Bytes) { FMaxCheckedBytes = Bytes; }
    // "Info.xml": a description of a few variables is well under a kilobyte,
    // so 1 MiB leaves room for a thousand times that while a hostile one
    // cannot take long to parse.
    static constexpr int64_t DefaultMaxInfoSize = int64_t(1024) * 1024;
    int64_t MaxInfoSize() const { return FMaxInfoSize; }
    void SetMaxInfoSize(int64_t Bytes) { FMaxInfoSize = Bytes; }
    // What the reading step lets "Info.xml" make (by default the step's own).
    const trv::TXmlLimits& InfoXmlLimits() const { return FInfoXmlLimits; }
    void SetInfoXmlLimits(const trv::TXmlLimits& Limits) { FInfoXmlLimits = Limits; }
    // The most variables a description may list: each is a button of the
    // variable picker and a check at open, and the variable types the
    // program knows are a handful.
    static constexpr int32_t DefaultMaxVars = 256;
    // An asset is a colour legend: the shipped ones are about 600 bytes for
    // a dozen classes. The largest sound one has the most entries a legend
    // may have (1,024), each labelled with 256 characters: in UTF-8, as
    // legends are written, a label of Latin letters takes 256 bytes, of
    // Cyrillic, Maori vowels with macrons or Greek 512, of Devanagari or CJK
    // ideographs 768, of characters outside the Basic Multilingual Plane
    // (CJK extensions, historic scripts) 1,024, the most a character takes.
    // Measured on class legends of 1,024 such labels: 298 KB Latin, 560 KB
    // Cyrillic, 822 KB CJK, 1,085 KB in four-byte characters; the class
    // bounds at the longest a float writes ("%.4f", 45 characters) add 72 KB
    // more. 1.25 MiB holds the largest of these with room for an indented
    // document, and a legend is read in time that grows with its length
    // alone.
    static constexpr int64_t DefaultMaxAssetSize = int64_t(1280) * 1024;
    int64_t MaxAssetSize() const { return FMaxAssetSize; }
    void SetMaxAssetSize(int64_t Bytes) { FMaxAssetSize = Bytes; }
    // The most bytes the package's assets may unpack to together, counted
    // as ReadAssetXml and ReadAsset unpack them; an asset whose directory
    // entry declares more than is left is refused before it is read. Every
    // legend is read at open, at about 20 ns of processor a byte whatever
    // it holds (unpacked, decoded, checked and built, a long comment as
    // much as labels), and a package of well under a megabyte can unpack to
    // hundreds of megabytes (a repeated text packs into a few hundred
    // bytes): the sum keeps such an open under 2 s. 88 MiB holds MaxVars
    // legends of 1,024 entries labelled with 100 characters in any script
    // of the Basic Multilingual Plane (84 MiB with CJK labels), or 70
    // legends at MaxAssetSize.
    static constexpr int64_t DefaultMaxAssetBytes = int64_t(88) * 1024 * 1024;
    int64_t MaxAssetBytes() const { return FMaxAssetBytes; }
    void SetMaxAssetBytes(int64_t Bytes) { FMaxAssetBytes = Bytes; }
    // The most characters (UTF-16 code units, two bytes each as the program
    // holds text) the XML assets ReadAssetXml reads may decode to together;
    // the asset that passes it is refused as soon as it does. The legends
    // read at open stay for as long as the package is open, their labels
    // and names as text, so this bounds what they hold whatever their
    // bytes: a package under a megabyte packs hundreds of legends of long
    // labels of one repeated letter, and 256 legends of 1,024 Latin labels
    // of 256 characters (76 MB) held 156 MB at the open's peak, read whole
    // under MaxAssetBytes alone. It bounds the open's time too: a character
    // costs the reading about 430 instructions in CJK text, the costliest
    // script, 250 in Latin, and a character reference ("&amp;", "&#x4E2D;")
    // about three characters more than its own, so each counts that much
    // more (ReferenceAssetChars). Measured: MaxVars legends of 1,024 entries
    // labelled with 100 characters are 35.4 M characters in any script of
    // the Basic Multilingual Plane (78 MB at the open's peak); 36 Mi holds
    // them, and the costliest text it lets through opens in about 1.8 s of
    // processor time.
    static constexpr int64_t DefaultMaxAssetChars = int64_t(36) * 1024 * 1024;
    static constexpr int64_t ReferenceAssetChars = 3;
    int64_t MaxAssetChars() const { return FMaxAssetChars; }
    void SetMaxAssetChars(int64_t Chars) { FMaxAssetChars = Chars; }
    int32_t MaxVars() const { return FMaxVars; }
    void SetMaxVars(int32_t Count) { FMaxVars = Count; }
    // The bytes of arrays the package keeps between reads (see
    // TSkyrandelPackageCache).
    int64_t MaxCacheBytes() const { return FCache.MaxBytes(); }
    void SetMaxCacheBytes(int64_t Bytes) { FCache.SetMaxBytes(Bytes); }
    const TSkyrandelPackageCache& Cache() const { return FCache; }
    // Hears the name (with "/") of every member read from the archive, as
    // its read starts: a test sees what a draw still reads. None unless set.
    void SetOnMemberRead(std::function<void(const QString& Member)> Handler)
    {
        FOnMemberRead = std::move(Handler);
    }

private:
    // What CheckMembers reads, planned from the directory.
    struct TVarPlan
    {
        QString Var;
        int32_t Months = 0;
    };
    struct TCheckPlan
    {
        std::vector<TVarPlan> Vars;
        int64_t Total = 0;
    };
    // Counts that a member read advances by.
    using TAdvance = std::function<void(int64_t Bytes)>;

    int64_t IndexOf(const QString& Name) const;
    // The member's bytes, refused above Cap from its directory entry.
    QByteArray ReadMember(int64_t Index, const QString& Name, int64_t Cap,
                          const TAdvance& Advance = {}) const;
    // The size the member's directory entry declares, refused above Cap.
    int64_t MemberSize(int64_t Index, const QString& Name, int64_t Cap) const;
    // Runs Read on the asset's member with its size, refused above
    // MaxAssetSize and above what is left of MaxAssetBytes; its errors as
    // AsMemberError makes them.
    using TAssetRead = std::function<void(int64_t Index, const QString& Member, int64_t Size)>;
    void ReadAssetMember(const QString& AssetName, const TAssetRead& Read) const;
    // Reads the member's Size bytes (as MemberSize says) in chunks of at
    // most Chunk bytes, each into the place Into gives for its offset, then
    // handed to Got; fails when the member does not hold exactly Size bytes.
    // What Got throws stops the read there.
    void ReadMemberChunks(int64_t Index, const QString& Name, int64_t Size, size_t Chunk,
                          const std::function<std::byte*(size_t Offset)>& Into,
                          const std::function<void(std::span<const std::byte>)>& Got) const;
    // Reads the member into Buffer, which is as large as MemberSize says, in
    // chunks of ProgressChunk, Advance hearing each; fails when the member
    // does not hold exactly that many bytes.
    void ReadMemberInto(int64_t Index, const QString& Name, std::span<std::byte> Buffer,
                        const TAdvance& Advance = {}) const;
    // Reads a month grid member whole into Cells: the integers' bits, not
    // yet turned into floats (trv::ScaledIntBitsToSingles does that).
    void ReadGridMember(int64_t Index, const QString& Member, trv::TSingleArray& Cells,
                        const TAdvance& Advance = {});
    TSharedSingleArray ReadCoordinates(const QString& Member, const QString& MissingMessage,
                                       const TAdvance& Advance = {});
    // The file number of calendar month MonthIndex (1 to 12).
    int32_t FileNumber(int32_t MonthIndex) const;
    [[noreturn]] void Refuse(const QString& Member, const QString& Why) const;
    // Runs Read; an error that is not yet EPackageMemberError becomes one
    // naming Member, with the error nested.
    void AsMemberError(const QString& Member, const std::function<void()>& Read) const;
    // The declared size of a present member, refused above MaxMemberSize.
    int64_t DeclaredSize(const QString& Member) const;
    // The number of values each of the variable's coordinate members
    // declares: latitudes, longitudes.
    std::pair<int64_t, int64_t> DeclaredShape(const QString& VarName) const;
    // The variable's coordinates, read through the cache and checked.
    std::pair<TSharedSingleArray, TSharedSingleArray> CheckedVarGrid(const QString& VarName,
                                                                     const TAdvance& Advance = {});
    // The size of a month grid member that declares exactly the cells of the
    // variable's declared coordinates; any other size is refused, naming
    // the coordinates too.
    int64_t FittingGridSize(const QString& VarName, const QString& Member) const;
    // Reads a month grid member that fits the variable's coordinates,
    // refused from its directory entry before Grid is resized for it.
    void ReadFittingGrid(const QString& VarName, const QString& Member, trv::TSingleArray& Grid,
                         const TAdvance& Advance = {});
    TCheckPlan Plan();

    bool FOpen = false;
    QString FFileName;
    int64_t FMaxMemberSize = DefaultMaxMemberSize;
    int64_t FMaxCheckedBytes = DefaultMaxCheckedBytes;
    int64_t FMaxInfoSize = DefaultMaxInfoSize;
    trv::TXmlLimits FInfoXmlLimits;
    int64_t FMaxAssetSize = DefaultMaxAssetSize;
    int64_t FMaxAssetBytes = DefaultMaxAssetBytes;
    mutable int64_t FAssetBytes = 0; // unpacked so far
    int64_t FMaxAssetChars = DefaultMaxAssetChars;
    mutable int64_t FAssetChars = 0; // decoded so far by ReadAssetXml
    int32_t FMaxVars = DefaultMaxVars;
    std::function<void(const QString& Member)> FOnMemberRead;
    zip_t* FZip = nullptr;
    std::unique_ptr<TSkyrandelPackageInfo> FInfo;
    TSkyrandelPackageCache FCache;
    QHash<QString, int32_t> FFileCounts;
};

} // namespace sk
