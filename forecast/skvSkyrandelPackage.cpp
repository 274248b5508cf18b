/*
 * Opens a forecast package, a zip archive holding Info.xml and, per variable, a folder of
 * coordinates and monthly grids, and hands out its checked contents. Open loads the description
 * first, and the grid reads depend on it. Sizes declared in the archive's directory are tested
 * before members are unpacked, and one chunked reader then unpacks them and detects damage.
 * Converted grids and coordinates are shared through a cache with a byte budget, while assets draw
 * on running totals kept by the package. What a progress callback throws crosses these layers
 * wrapped and comes out unchanged.
 */
#include "skvSkyrandelPackage.h"

#include "gpnGaussianToGridInterpolation.h"
#include "gpnInterpolateImageCreator.h"
#include "skUtils.h"
#include "skfcImageData.h"
#include "skfcLocationData.h"
#include "trmSpatialConst.h"
#include "trvDoubleArrayUtils.h"
#include "trvSysUtils.h"
#include "trvXml.h"
#include "trvZipUtils.h"

#include <QFile>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <zip.h>

namespace sk {

namespace {

// Members are named with "/": the lookup finds them under either separator,
// and messages show the name the way the user's own platform writes paths.
QString MonthMember(const QString& VarName, int32_t Number)
{
    // At least two digits: file 3 of "rain" becomes "rain/03.dat" and file 12 "rain/12.dat". Plan
    // looks for the same pattern when it scans the directory.
    return VarName + QLatin1Char('/') + QString::asprintf("%.2d", Number) + QStringLiteral(".dat");
}

QString LatsMember(const QString& VarName)
{
    return VarName + QStringLiteral("/lats.dat");
}

QString LonsMember(const QString& VarName)
{
    return VarName + QStringLiteral("/lons.dat");
}

const QString InfoMember = QStringLiteral("Info.xml");

// What a progress threw, carried past the reader's own handlers (which turn
// errors into member errors) and thrown again as it was on the way out.
struct TProgressStop
{
    // Keeps the thrown object with its own type. The struct derives from no exception class, so
    // handlers for std::exception or trv::Exception between Tell and PassingProgressStops let it
    // by.
    std::exception_ptr Error;
};

// Has to run inside PassingProgressStops, or the wrapper itself would reach the caller. An empty
// Progress makes it do nothing.
void Tell(const TPackageProgress& Progress, int64_t Done, int64_t Total)
{
    if (!Progress)
        return;
    try {
        Progress(Done, Total);
    } catch (...) {
        throw TProgressStop{std::current_exception()};
    }
}

// Runs Work and throws again, in its original type, what a progress threw; other exceptions from
// Work pass through untouched.
template <typename F> void PassingProgressStops(F&& Work)
{
    try {
        Work();
    } catch (const TProgressStop& stop) {
        std::rethrow_exception(stop.Error);
    }
}

// Why a listed name cannot be a variable's folder in the archive; empty when
// it can.
QString VarNameMisfit(const QString& Name)
{
    if (Name.isEmpty())
        return QStringLiteral("lists a variable without a name");
    // Counted in UTF-8 bytes, not in QString units: "é" is one unit but two bytes. The message
    // quotes no more than the first 40 units.
    if (Name.toUtf8().size() > TSkyrandelPackage::MaxVarNameBytes)
        return QStringLiteral("lists a variable whose name is longer than %1 bytes (\"%2...\")")
            .arg(TSkyrandelPackage::MaxVarNameBytes)
            .arg(Name.left(40));
    // The member names are built by putting this name in front of a "/" as it stands, so a
    // separator inside it would make more than one folder, and "." and ".." are steps in a path
    // rather than folders.
    if (Name == QLatin1String(".") || Name == QLatin1String("..") || Name.contains(QLatin1Char('/')) ||
        Name.contains(QLatin1Char('\\')))
        return QStringLiteral("lists the variable \"%1\", whose name cannot be a folder of the package")
            .arg(Name);
    return QString();
}

} // namespace

// "rain" and 3 give "_var=rain;_id=3". Coordinates go under their member name instead, such as
// "rain/lats.dat".
QString TSkyrandelPackageCache::Key(const QString& VarName, int32_t ID)
{
    return QStringLiteral("_var=") + VarName + QStringLiteral(";_id=") + QString::number(ID);
}

// A miss raises, so callers ask HasData first. The entry gets the newest use number, which puts it
// last in line for FitBudget. The caller shares ownership, so its array outlives the entry.
TSharedSingleArray TSkyrandelPackageCache::GetData(const QString& Key)
{
    const auto it = FData.find(Key);
    if (it == FData.end())
        throw trv::EArgumentOutOfRangeException(QStringLiteral("Item not found"));
    it.value().LastUse = ++FUses;
    return it.value().Data;
}

// Counts the cells alone, without the entry's overhead. SetData adds this figure and Remove
// subtracts it, so the sum holds as long as a stored array keeps its length.
int64_t TSkyrandelPackageCache::BytesOf(const TSharedSingleArray& Data)
{
    return int64_t(Data->size() * sizeof(float));
}

void TSkyrandelPackageCache::Remove(const QString& Key)
{
    const auto it = FData.find(Key);
    if (it == FData.end())
        return;
    // Taken off before the erase, which may free the array being measured.
    FBytes -= BytesOf(it.value().Data);
    FData.erase(it);
}

void TSkyrandelPackageCache::SetData(const QString& Key, TSharedSingleArray Data)
{
    // Null or empty data is ignored, and an entry already under the key stays.
    if (!Data || Data->empty())
        return;
    // The old entry goes first, so its bytes are not counted twice. It is gone even if the new
    // array then proves too big to keep.
    Remove(Key);
    const int64_t bytes = BytesOf(Data);
    // An array of more than half the budget is not kept, as it would crowd out the others. With a
    // budget of 100 bytes, one of 48 goes in and one of 52 does not.
    if (bytes > FMaxBytes / 2)
        return;
    FData.insert(Key, TEntry{std::move(Data), ++FUses});
    FBytes += bytes;
    FitBudget();
}

void TSkyrandelPackageCache::SetMaxBytes(int64_t Bytes)
{
    // A negative budget counts as 0, which empties the cache and keeps new arrays out, since half
    // of 0 is 0.
    FMaxBytes = std::max<int64_t>(0, Bytes);
    FitBudget();
}

// Drops entries, the longest unused first, until the sum fits. With 40, 32 and 48 bytes used in
// that order and a budget of 100, the sum of 120 loses the 40 and stays at 80.
void TSkyrandelPackageCache::FitBudget()
{
    // A few dozen entries at most: a scan for the oldest is cheap.
    while (FBytes > FMaxBytes && !FData.isEmpty()) {
        auto oldest = FData.constBegin();
        for (auto it = FData.constBegin(); it != FData.constEnd(); ++it)
            if (it.value().LastUse < oldest.value().LastUse)
                oldest = it;
        Remove(oldest.key());
    }
}

TSkyrandelPackage::TSkyrandelPackage() = default;

TSkyrandelPackage::~TSkyrandelPackage()
{
    // Discarding closes the archive without writing anything back.
    if (FZip)
        zip_discard(FZip);
}

// If Open throws, the package is destroyed on the way out and its destructor releases the archive.
// The caller gets either a package with its info loaded or an exception.
std::unique_ptr<TSkyrandelPackage> TSkyrandelPackage::OpenPackage(const QString& FileName,
                                                                  const TPackageProgress& Progress)
{
    auto package = std::make_unique<TSkyrandelPackage>();
    package->Open(FileName, Progress);
    return package;
}

void TSkyrandelPackage::Open(const QString& FileName, const TPackageProgress& Progress)
{
    // One object opens one package: a second call raises, even for the same file.
    if (FOpen)
        throw trv::EInvalidOperation(QStringLiteral("SkyrandelPackage is already open"));
    // Told before the file is touched, so a progress that throws stops the opening with no archive
    // to release.
    PassingProgressStops([&] { Tell(Progress, 0, 0); });
    if (!QFile::exists(FileName))
        throw trv::EFileNotFoundException(QStringLiteral("File not found: ") + FileName);
    int error = 0;
    // ZIP_CHECKCONS has libzip run extra consistency checks on the archive and fail the opening if
    // they do not hold. A failure gives back just an error code, as there is no zip_t to ask for a
    // message.
    zip_t* zip = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        // Copied into a QString before zip_error_fini, which releases what the error object holds.
        const QString msg = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw trv::Exception(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(FileName, msg));
    }
    // Set before LoadInfo, which insists on FOpen and finds its member through FZip.
    FZip = zip;
    FOpen = true;
    FFileName = FileName;
    LoadInfo(Progress);
}

// Gives -1 when no archive is open; callers take a negative index as a missing member.
int64_t TSkyrandelPackage::IndexOf(const QString& Name) const
{
    return FZip ? trv::ZipFileIndexOf(FZip, Name) : -1;
}

// Asks the directory and unpacks nothing. The lower of Cap and MaxMemberSize applies, so a caller
// can tighten the general limit but not raise it. A size equal to the limit passes.
int64_t TSkyrandelPackage::MemberSize(int64_t Index, const QString& Name, int64_t Cap) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks which fields it filled in. Without ZIP_STAT_SIZE the size means nothing, even
    // after a successful call.
    if (zip_stat_index(FZip, zip_uint64_t(Index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw trv::Exception(QStringLiteral("Cannot read the package member %1: %2")
                                 .arg(Name, QString::fromUtf8(zip_strerror(FZip))));
    const int64_t cap = std::min(Cap, MaxMemberSize());
    if (st.size > zip_uint64_t(cap))
        throw trv::Exception(
            QStringLiteral("The package member %1 is larger than %2 bytes").arg(Name).arg(cap));
    return int64_t(st.size);
}

// Into supplies the place for the bytes from Offset on, with room for Chunk bytes or for what is
// left if that is less; Got then receives the bytes really read. A 10-byte member with a Chunk of
// 4 asks for places at 0, 4 and 8 if every read comes back full.
void TSkyrandelPackage::ReadMemberChunks(int64_t Index, const QString& Name, int64_t Size, size_t Chunk,
                                         const std::function<std::byte*(size_t Offset)>& Into,
                                         const std::function<void(std::span<const std::byte>)>& Got) const
{
    if (FOnMemberRead)
        FOnMemberRead(Name);
    // The member is closed on every way out.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(FZip, zip_uint64_t(Index), 0), zip_fclose);
    if (!file)
        throw trv::Exception(QStringLiteral("Cannot read the package member %1: %2")
                                 .arg(Name, QString::fromUtf8(zip_strerror(FZip))));
    const auto damaged = [&] {
        return trv::Exception(QStringLiteral("The package member %1 is damaged: %2")
                                  .arg(Name, QString::fromUtf8(zip_file_strerror(file.get()))));
    };
    const size_t size = size_t(Size);
    size_t got = 0;
    bool ended = false;
    // One more byte must not be there: the directory's size is what we trust.
    // Its read also checks the member's CRC.
    const auto checkEnd = [&] {
        // Tells the code after the loop that a member read in full has already had its end
        // checked.
        ended = true;
        char extra;
        const zip_int64_t more = zip_fread(file.get(), &extra, 1);
        if (more < 0)
            throw damaged();
        // Catches both directions: a member that is too short ends the loop early with got below
        // size, and one that is too long still has a byte for the extra read.
        if (got != size || more != 0)
            throw trv::Exception(QStringLiteral("The package member %1 is damaged: it does not hold the %2 "
                                                "bytes its directory entry declares")
                                     .arg(Name)
                                     .arg(size));
    };
    while (got < size) {
        const size_t want = std::min(size - got, Chunk);
        std::byte* const at = Into(got);
        const zip_int64_t read = zip_fread(file.get(), at, want);
        if (read < 0)
            throw damaged();
        // The data ended early. The check after the loop raises, because got is still short of
        // size.
        if (read == 0)
            break;
        got += size_t(read);
        // A damaged member is told as such, before its last bytes are used.
        if (got == size)
            checkEnd();
        // A read may return fewer bytes than asked for, so the span covers what arrived and the
        // next Into starts right behind it.
        Got(std::span<const std::byte>(at, size_t(read)));
    }
    // Still due for an empty member, for which the loop does not run, and for one that ended
    // early.
    if (!ended)
        checkEnd();
}

// Buffer has to be exactly as long as the member: its length is taken as the declared size, and a
// buffer too short or too long is reported as damage.
void TSkyrandelPackage::ReadMemberInto(int64_t Index, const QString& Name, std::span<std::byte> Buffer,
                                       const TAdvance& Advance) const
{
    // In chunks, so that whoever hears the progress can stop a long read.
    ReadMemberChunks(
        Index, Name, int64_t(Buffer.size()), size_t(ProgressChunk),
        [&](size_t Offset) { return Buffer.data() + Offset; },
        [&](std::span<const std::byte> Read) {
            // Receives the size of this chunk, not a running sum. The last chunk is told after the
            // end check has passed.
            if (Advance)
                Advance(int64_t(Read.size()));
        });
}

QByteArray TSkyrandelPackage::ReadMember(int64_t Index, const QString& Name, int64_t Cap,
                                         const TAdvance& Advance) const
{
    // The size limit is tested before the memory is taken. The bytes may start uninitialized
    // because the read below either fills them all or throws.
    QByteArray data(qsizetype(MemberSize(Index, Name, Cap)), Qt::Uninitialized);
    ReadMemberInto(Index, Name, std::as_writable_bytes(std::span(data.data(), size_t(data.size()))), Advance);
    return data;
}

// Collects everything in locals and hands it to FInfo last, so a failure on the way leaves FInfo
// as it was.
void TSkyrandelPackage::LoadInfo(const TPackageProgress& Progress)
{
    if (!FOpen)
        throw trv::EInvalidOperation(QStringLiteral("Package not open"));
    const int64_t index = IndexOf(InfoMember);
    if (index < 0)
        throw trv::EInvalidOperation(QStringLiteral("Info data not found"));
    PassingProgressStops([&] {
        // No total is known yet, so the progress hears 0 of 0; it still gets its chance to throw
        // and stop the work.
        const auto heard = [&](int64_t) { Tell(Progress, 0, 0); };
        QByteArray bytes;
        AsMemberError(InfoMember, [&] { bytes = ReadMember(index, InfoMember, MaxInfoSize(), heard); });

        // Read as a stream, so that a description listing too much is refused
        // while it is read rather than after all of it is held. Every refusal
        // names the package file and the member.
        const QString where = QStringLiteral("\"%1\" (%2)").arg(FFileName, InfoMember);
        trv::TXmlStream stream(bytes, QStringLiteral("%1 of \"%2\"").arg(InfoMember, FFileName),
                               FInfoXmlLimits);
        QXmlStreamReader& xml = stream.Reader();
        bool haveRoot = false;
        QString rootName;
        QXmlStreamAttributes attributes;
        QStringList vars;
        QSet<QString> listed;
        QString text;
        int depth = 0;
        bool inVar = false;
        // The loop ends at the end of the document or at the first parse error, so RaiseError has
        // to come before the collected values are used.
        for (int64_t tokens = 1; !xml.atEnd(); ++tokens) {
            xml.readNext();
            if (tokens % 4096 == 0)
                heard(0);
            switch (xml.tokenType()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (depth == 1 && !haveRoot) {
                    haveRoot = true;
                    rootName = xml.qualifiedName().toString();
                    attributes = xml.attributes();
                } else if (depth == 2 && rootName == QLatin1String("skpkg") &&
                           xml.qualifiedName() == QLatin1String("var")) {
                    // A "var" counts when it stands directly under an "skpkg" root. Its text is
                    // gathered up to its end tag, including text the reader delivers in several
                    // pieces and text of elements nested inside it.
                    inVar = true;
                    text.clear();
                }
                break;
            case QXmlStreamReader::Characters:
                if (inVar)
                    text += xml.text();
                break;
            case QXmlStreamReader::EndElement:
                // The depth is lowered after this test, so 2 still means the element that was
                // opened at depth 2.
                if (depth == 2 && inVar) {
                    inVar = false;
                    // Linear however often a name is listed again.
                    if (!listed.contains(text)) {
                        const QString misfit = VarNameMisfit(text);
                        if (!misfit.isEmpty())
                            Refuse(InfoMember, misfit);
                        listed.insert(text);
                        vars.append(text);
                        // Tested after the append, so exactly MaxVars different names pass.
                        // Repeated names were skipped above and do not count.
                        if (vars.size() > MaxVars())
                            Refuse(InfoMember, QStringLiteral("lists more than %1 variables").arg(MaxVars()));
                    }
                }
                --depth;
                break;
            default:
                break;
            }
        }
        stream.RaiseError();
        if (!haveRoot)
            throw trv::EInvalidOperation(QStringLiteral("Missing root node in %1").arg(where));
        if (rootName != QLatin1String("skpkg"))
            throw trv::EInvalidOperation(
                QStringLiteral("Invalid node name in %1: the root element is \"%2\", not \"skpkg\"")
                    .arg(where, rootName));
        auto info = std::make_unique<TSkyrandelPackageInfo>();
        // The fixed message names the file and the reason; the attribute and
        // the reason travel nested in it too.
        const char* attribute = "";
        const auto unableToLoad = [&](const QString& Why) {
            return trv::EInvalidOperation(QStringLiteral("Unable to load info from %1: %2").arg(where, Why));
        };
        try {
            // Notes the attribute's name before touching its value, so the handler below can tell
            // which one was missing or failed to convert.
            auto required = [&](const char* name) {
                attribute = name;
                if (!attributes.hasAttribute(QLatin1String(name)))
                    throw trv::Exception(
                        QStringLiteral("Info.xml: the attribute \"%1\" is missing").arg(name));
                return attributes.value(QLatin1String(name)).toString();
            };
            // Code and name are optional: a missing one becomes an empty string. The three
            // attributes read through "required" must be there.
            info->CountryCode = attributes.value(QLatin1String("code")).toString();
            info->CountryName = attributes.value(QLatin1String("name")).toString();
            info->ForecastID = StrToForecastID(required("id"));
            info->Level = trv::StrToInt(required("level"));
            info->PubDate = StrToPubDate(required("pubdate"));
            info->Vars = std::move(vars);
        } catch (const std::exception&) {
            const QString value = attributes.value(QLatin1String(attribute)).toString();
            const QString why =
                attributes.hasAttribute(QLatin1String(attribute))
                    ? QStringLiteral("the attribute \"%1\" holds \"%2\"").arg(attribute, value)
                    : QStringLiteral("the attribute \"%1\" is missing").arg(attribute);
            // Builds the chain of causes. A value that did not convert gets an error quoting it,
            // wrapped around the converter's own; a missing attribute's error goes on as it is.
            // The fixed message is then wrapped around either.
            try {
                if (attributes.hasAttribute(QLatin1String(attribute)))
                    std::throw_with_nested(trv::Exception(QStringLiteral("Info.xml: ") + why));
                throw;
            } catch (const std::exception&) {
                std::throw_with_nested(unableToLoad(why));
            }
        }
        FInfo = std::move(info);
    });
}

bool TSkyrandelPackage::HasVar(const QString& VarName) const
{
    return FInfo && FInfo->Vars.contains(VarName);
}

// Counts month files from 01 up to the first gap: with 01, 02 and 04 present the answer is 2. The
// count is remembered per variable, so the directory is searched once; an unlisted variable gives
// 0.
int32_t TSkyrandelPackage::GetFileCount(const QString& VarName)
{
    if (!HasVar(VarName))
        return 0;
    const auto it = FFileCounts.constFind(VarName);
    if (it != FFileCounts.constEnd())
        return it.value();
    int32_t count = 0;
    while (IndexOf(MonthMember(VarName, count + 1)) >= 0)
        ++count;
    FFileCounts.insert(VarName, count);
    return count;
}

// The calendar months of the files, in file order: three files from November on give 11, 12, 1.
trv::TIntegerArray TSkyrandelPackage::GetMonths(const QString& VarName)
{
    const int32_t count = GetFileCount(VarName);
    trv::TIntegerArray months;
    TMonthIndex month = FInfo ? FInfo->ForecastID.FirstDataMonth() : TMonthIndex{};
    for (int32_t i = 0; i < count; ++i) {
        months.push_back(month.M);
        month = month.AddMonth();
    }
    return months;
}

// Turns a calendar month into a file number and needs FInfo. With IsCLM set the two are the same.
// Otherwise the files start at the first data month: if that is November, February is reached
// through 11, 12, 1, 2 and is file 4. The bound of 12 ends the search after one year.
int32_t TSkyrandelPackage::FileNumber(int32_t MonthIndex) const
{
    if (FInfo->ForecastID.IsCLM)
        return MonthIndex;
    int32_t number = 1;
    TMonthIndex month = FInfo->ForecastID.FirstDataMonth();
    while (month.M != MonthIndex && number < 12) {
        month = month.AddMonth();
        ++number;
    }
    return number;
}

// Leaves raw integer bits in Cells, which are not usable as numbers until ScaledIntBitsToSingles
// has run over them; the code calling ReadFittingGrid does that.
void TSkyrandelPackage::ReadGridMember(int64_t Index, const QString& Member, trv::TSingleArray& Cells,
                                       const TAdvance& Advance)
{
    // The members hold the integers byte for byte (little-endian, as this
    // platform is): their bits are read as they stand into the float block.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "grid members are little-endian");
    const int64_t size = MemberSize(Index, Member, MaxMemberSize());
    if (size % 4 != 0)
        throw trv::Exception(QStringLiteral("Invalid data size"));
    // Fits whatever size Cells had before, so one block can serve member after member.
    Cells.resize(size_t(size / 4));
    ReadMemberInto(Index, Member, std::as_writable_bytes(std::span(Cells)), Advance);
}

// Never returns. Why continues a sentence that begins with the member's name, so it has to start
// with a verb, as in "is missing".
void TSkyrandelPackage::Refuse(const QString& Member, const QString& Why) const
{
    throw EPackageMemberError(FFileName, Member, QStringLiteral("The package member %1 %2").arg(Member, Why));
}

// Gives Read's failures one type that carries the package file and the member, with the original
// nested as its cause. An error that already has this type passes unchanged, so nested calls do
// not wrap it twice. Exceptions outside trv::Exception pass too, progress stops among them.
void TSkyrandelPackage::AsMemberError(const QString& Member, const std::function<void()>& Read) const
{
    try {
        Read();
    } catch (const EPackageMemberError&) {
        throw;
    } catch (const trv::Exception& e) {
        // The reader's own errors name the member; the others ("Invalid
        // data size", a coordinate message) get it put in front.
        const QString message =
            e.Message().contains(Member)
                ? e.Message()
                : QStringLiteral("The package member %1 cannot be read: %2").arg(Member, e.Message());
        std::throw_with_nested(EPackageMemberError(FFileName, Member, message));
    }
}

// Refuses a missing member itself, so callers get a size or an exception.
int64_t TSkyrandelPackage::DeclaredSize(const QString& Member) const
{
    const int64_t index = IndexOf(Member);
    if (index < 0)
        Refuse(Member, QStringLiteral("is missing"));
    int64_t size = 0;
    AsMemberError(Member, [&] { size = MemberSize(index, Member, MaxMemberSize()); });
    return size;
}

// Works from the declared sizes alone. Coordinates take 8 bytes each, so 1,448 bytes of latitudes
// mean 181 of them. A size under 16 or with a remainder is refused.
std::pair<int64_t, int64_t> TSkyrandelPackage::DeclaredShape(const QString& VarName) const
{
    int64_t counts[2] = {};
    const QString members[2] = {LatsMember(VarName), LonsMember(VarName)};
    for (int i = 0; i < 2; ++i) {
        const int64_t size = DeclaredSize(members[i]);
        if (size % 8 != 0 || size < 16)
            Refuse(members[i],
                   QStringLiteral("holds %1 bytes, not two or more 8-byte coordinates").arg(size));
        counts[i] = size / 8;
    }
    // Each count is below MaxMemberSize / 8: their product fits.
    return {counts[0], counts[1]};
}

namespace {

// Why an axis cannot go to the regrid; empty when it can. Latitudes may run
// either way (the regrid turns them south to north), longitudes only east.
QString AxisMisfit(const trv::TSingleArray& Values, bool Latitudes)
{
    const double lo = Latitudes ? -90.0 : -180.0;
    const double hi = Latitudes ? 90.0 : 360.0;
    const char* what = Latitudes ? "latitude" : "longitude";
    // Longitudes added up a step at a time in single precision stray a
    // little past where they belong (0.1 from 0 to 360.0128): what the
    // regrid still takes as one turn is allowed (nothing on an axis in
    // disorder, which is refused below).
    const double slack = Latitudes ? 0.0 : std::max(0.0, gpn::TurnRounding(Values));
    // Looks at finite values only. Without slack, a longitude of 200 passes and one of 360.5 is
    // refused, and the message gives the position of the first value out of range.
    for (size_t i = 0; i < Values.size(); ++i)
        if (std::isfinite(Values[i]) && !(lo - slack <= Values[i] && Values[i] <= hi + slack))
            return QStringLiteral("holds the %1 %2 (value %3), outside %4 to %5 degrees")
                .arg(QLatin1String(what))
                .arg(double(Values[i]))
                .arg(i)
                .arg(lo)
                .arg(hi);
    // A copy, so turning it round leaves the caller's order alone. Latitudes from 90 down to -90
    // are tested as -90 up to 90, while longitudes meet the ascending check in the order they
    // have.
    trv::TSingleArray axis = Values;
    if (Latitudes && axis.size() > 1 && axis.back() < axis.front())
        std::reverse(axis.begin(), axis.end());
    try {
        gpn::CheckAscendingAxis(axis, Latitudes ? "Latitudes" : "Longitudes");
    } catch (const trv::Exception& e) {
        return QStringLiteral("does not fit the map: ") + e.Message();
    }
    // Each value can be within range and the axis still too wide: from -180 to 360 it spans 540
    // degrees.
    if (!Latitudes && double(axis.back()) - double(axis.front()) > gpn::LongitudeTurn + slack)
        return QStringLiteral("spans %1 degrees of longitude, more than the globe's 360")
            .arg(double(axis.back()) - double(axis.front()));
    return QString();
}

// The smallest step between neighbouring values of an axis the regrid takes.
double SmallestStep(const trv::TSingleArray& Values)
{
    // Stays infinite for an axis of fewer than two values. Steps are taken without their sign,
    // because latitudes may run downwards.
    double step = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < Values.size(); ++i)
        step = std::min(step, std::abs(double(Values[i]) - double(Values[i - 1])));
    return step;
}

} // namespace

// Takes both axes from the cache or the archive and checks them again on each call. The latitudes
// come first, so they are the ones named when both axes are at fault.
std::pair<TSharedSingleArray, TSharedSingleArray> TSkyrandelPackage::CheckedVarGrid(const QString& VarName,
                                                                                    const TAdvance& Advance)
{
    TSharedSingleArray lats, lons;
    const QString latsMember = LatsMember(VarName);
    const QString lonsMember = LonsMember(VarName);
    AsMemberError(latsMember, [&] {
        lats = ReadCoordinates(latsMember,
                               QStringLiteral("Cannot find latitude location data for ") + VarName, Advance);
    });
    AsMemberError(lonsMember, [&] {
        lons = ReadCoordinates(lonsMember,
                               QStringLiteral("Cannot find longitude location data for ") + VarName, Advance);
    });
    for (const auto& [member, axis, latitudes] :
         {std::tuple(latsMember, lats, true), std::tuple(lonsMember, lons, false)}) {
        const QString misfit = AxisMisfit(*axis, latitudes);
        if (!misfit.isEmpty())
            Refuse(member, misfit);
    }
    // Asked of the regrid itself: what it would refuse to draw does not open.
    try {
        // Called for the exception it may raise; the size it returns is not used.
        gpn::InterpolatedGridSize(*lats, *lons);
    } catch (const gpn::EGridTooLarge& e) {
        // Names the axis with the smaller step as the cause, the latitudes on a tie: with steps of
        // 0.1 and 0.05 degrees the 0.05 axis is named.
        const QString& finer = SmallestStep(*lats) <= SmallestStep(*lons) ? latsMember : lonsMember;
        throw EPackageMemberError(
            FFileName, finer,
            QStringLiteral("The grid of \"%1\" (package members %2 and %3) is too fine to be shown: it "
                           "would be drawn as %4 by %5 cells of %6 degrees, more than the %7 cells a map "
                           "can show. Grids of 0.1 degree or coarser can be shown.")
                .arg(VarName, latsMember, lonsMember)
                .arg(e.NumCols(), 0, 'f', 0)
                .arg(e.NumRows(), 0, 'f', 0)
                .arg(e.Res(), 0, 'g', 3)
                .arg(e.MaxCells()));
    }
    return {lats, lons};
}

// Compares declared sizes and unpacks nothing. 181 latitudes and 360 longitudes make 65,160 cells,
// so the month's member has to hold 260,640 bytes.
int64_t TSkyrandelPackage::FittingGridSize(const QString& VarName, const QString& Member) const
{
    const auto [numLats, numLons] = DeclaredShape(VarName);
    const int64_t cells = numLats * numLons;
    const int64_t size = DeclaredSize(Member);
    if (size != cells * 4)
        Refuse(Member, QStringLiteral("holds %1 bytes, but its coordinates (%2: %3 latitudes, %4: %5 "
                                      "longitudes) make a grid of %6 cells, which needs %7")
                           .arg(size)
                           .arg(LatsMember(VarName))
                           .arg(numLats)
                           .arg(LonsMember(VarName))
                           .arg(numLons)
                           .arg(cells)
                           .arg(cells * 4));
    return size;
}

void TSkyrandelPackage::ReadFittingGrid(const QString& VarName, const QString& Member,
                                        trv::TSingleArray& Grid, const TAdvance& Advance)
{
    // Comes first, so a grid that does not match its coordinates is refused before memory is taken
    // for it, and a missing member is refused before its index is used.
    FittingGridSize(VarName, Member);
    AsMemberError(Member, [&] { ReadGridMember(IndexOf(Member), Member, Grid, Advance); });
}

// MonthIndex is a calendar month, which FileNumber turns into a file number. The coordinates are
// read and checked before the grid, even when the grid itself is cached.
TVarMonthGrid TSkyrandelPackage::ReadCheckedMonth(const QString& VarName, int32_t MonthIndex, bool UseCache)
{
    if (MonthIndex < 1 || MonthIndex > 12)
        throw trv::EArgumentException(QStringLiteral("MonthIndex is not valid"));
    if (!FInfo)
        throw trv::EInvalidOperation(QStringLiteral("Package not open"));
    TVarMonthGrid grid;
    std::tie(grid.Lats, grid.Lons) = CheckedVarGrid(VarName);
    const int64_t cells = int64_t(grid.Lats->size()) * int64_t(grid.Lons->size());
    // A cached grid is used if it has as many cells as the coordinates call for. Otherwise the
    // month is read again and replaces the entry.
    if (UseCache && FCache.HasData(VarName, MonthIndex)) {
        grid.Data = FCache.GetData(VarName, MonthIndex);
        if (int64_t(grid.Data->size()) == cells)
            return grid;
    }
    const QString member = MonthMember(VarName, FileNumber(MonthIndex));
    if (IndexOf(member) < 0)
        throw EPackageMemberError(FFileName, member, QStringLiteral("Unable to locate entry: ") + member);
    // Filled through a pointer that still allows writing and handed out after the conversion,
    // because from then on the cache and several callers may share it.
    auto cells32 = std::make_shared<trv::TSingleArray>();
    ReadFittingGrid(VarName, member, *cells32);
    trv::ScaledIntBitsToSingles(*cells32, 100.0, -9999.0);
    grid.Data = std::move(cells32);
    if (UseCache)
        FCache.SetData(VarName, MonthIndex, grid.Data);
    return grid;
}

// Judges the grids and coordinates from the directory, without unpacking them. GetFileCount stops
// silently at a gap, so the directory is also scanned for every month number it holds.
TSkyrandelPackage::TCheckPlan TSkyrandelPackage::Plan()
{
    if (!FInfo)
        throw trv::EInvalidOperation(QStringLiteral("Package not open"));
    if (FInfo->Vars.isEmpty())
        Refuse(InfoMember, QStringLiteral("lists no variable: the package has nothing to show"));
    // The month numbers each listed variable has in the directory, so that
    // a gap is told from the end of the months.
    QHash<QString, QSet<int32_t>> numbers;
    const zip_int64_t entries = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* raw = zip_get_name(FZip, zip_uint64_t(i), 0);
        if (!raw)
            continue;
        // Brought to "/", so the folder matches the listed name whichever separator the archive
        // uses.
        const QString name = QString::fromUtf8(raw).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        const QString file = name.mid(slash + 1);
        // Passes over whatever is not a folder followed by two digits and ".dat": "rain/05.dat"
        // enters 5 under "rain", while "rain/lats.dat" is skipped.
        if (slash < 0 || file.size() != 6 || !file.endsWith(QLatin1String(".dat")) || !file[0].isDigit() ||
            !file[1].isDigit())
            continue;
        numbers[name.left(slash)].insert(file.left(2).toInt());
    }

    // From the directory alone: what each member must hold, and what the
    // whole check will read.
    TCheckPlan plan;
    const int64_t budget = MaxCheckedBytes();
    // The sum is tested after each member, so the refusal names the one that crosses the budget.
    const auto count = [&](const QString& Member, int64_t Bytes) {
        plan.Total += Bytes;
        if (plan.Total > budget)
            Refuse(Member, QStringLiteral("takes the package's grids and coordinates past %1 bytes unpacked")
                               .arg(budget));
    };
    for (const QString& var : FInfo->Vars) {
        TVarPlan vp{var, GetFileCount(var)};
        // A variable without month files gets an empty set here, so the loops below need no
        // special case. The reference is used only until the next variable's lookup, which may
        // move the sets.
        const QSet<int32_t>& present = numbers[var];
        // Files are months of one year: a 13th would be shown as its first.
        int32_t past = 0;
        // Finds the smallest number above 12, so the message does not depend on the order in which
        // the set is walked: with 14 and 13 present it names 13.
        for (int32_t n : present)
            if (n > 12 && (past == 0 || n < past))
                past = n;
        if (past > 0)
            Refuse(MonthMember(var, past),
                   QStringLiteral("is past the twelfth month: a package holds at most twelve months of "
                                  "\"%1\"")
                       .arg(var));
        // The count is 0 whenever 01 is absent. The scan then tells a variable with no months from
        // one that merely starts late.
        if (vp.Months == 0)
            Refuse(MonthMember(var, 1),
                   present.isEmpty()
                       ? QStringLiteral("is missing: the variable \"%1\" has no months").arg(var)
                       : QStringLiteral("is missing, while later months of \"%1\" are there").arg(var));
        // A number beyond the count betrays a gap: with 01, 02 and 04 the count is 2, the 4 lies
        // past it, and 03 is named as missing.
        for (int32_t n : present)
            if (n > vp.Months)
                Refuse(MonthMember(var, vp.Months + 1),
                       QStringLiteral("is missing, while later months of \"%1\" are there").arg(var));
        DeclaredShape(var);
        count(LatsMember(var), DeclaredSize(LatsMember(var)));
        count(LonsMember(var), DeclaredSize(LonsMember(var)));
        for (int32_t number = 1; number <= vp.Months; ++number) {
            const QString member = MonthMember(var, number);
            count(member, FittingGridSize(var, member));
        }
        plan.Vars.push_back(vp);
    }
    return plan;
}

// Makes the whole plan, so it raises for a package that Plan refuses. The sum covers coordinates
// and grids at their unpacked size, not Info.xml or the assets.
int64_t TSkyrandelPackage::PlannedBytes()
{
    return Plan().Total;
}

void TSkyrandelPackage::CheckMembers(const TPackageProgress& Progress)
{
    PassingProgressStops([&] {
        const TCheckPlan plan = Plan();
        // Then every member read through, as a panel will read it.
        int64_t done = 0;
        // Adds up the chunk sizes that the readers report. Coordinates are reported at 8 bytes a
        // value and grids at 4 a cell, as Plan counted them, so the sum ends at plan.Total.
        const auto advance = [&](int64_t Bytes) {
            done += Bytes;
            Tell(Progress, done, plan.Total);
        };
        Tell(Progress, 0, plan.Total);
        // One block serves all months, and they are not put in the cache, so the check holds one
        // grid at a time.
        trv::TSingleArray scratch;
        for (const TVarPlan& vp : plan.Vars) {
            CheckedVarGrid(vp.Var, advance);
            for (int32_t number = 1; number <= vp.Months; ++number) {
                const QString member = MonthMember(vp.Var, number);
                ReadFittingGrid(vp.Var, member, scratch, advance);
                // A month of no value would be a panel without a map.
                trv::ScaledIntBitsToSingles(scratch, 100.0, -9999.0);
                // Has to follow the conversion: before it the cells are integer bits, and the test
                // for a value would say nothing about them.
                if (std::none_of(scratch.begin(), scratch.end(), trm::TSpatialConst::IsValue))
                    Refuse(member, QStringLiteral("holds no value: every cell of it is without data"));
            }
        }
    });
}

// Narrows the member's 8-byte values to single precision at the first reading and caches them in
// that form, so later calls neither unpack nor convert.
TSharedSingleArray TSkyrandelPackage::ReadCoordinates(const QString& Member, const QString& MissingMessage,
                                                      const TAdvance& Advance)
{
    if (FCache.HasData(Member)) {
        const TSharedSingleArray cached = FCache.GetData(Member);
        // A cached axis is reported at 8 bytes a value, its size in the archive, not the 4 it
        // takes in memory. Otherwise the progress of CheckMembers would end short of its total.
        if (Advance)
            Advance(int64_t(cached->size()) * 8);
        return cached;
    }
    const int64_t index = IndexOf(Member);
    if (index < 0)
        throw trv::Exception(MissingMessage);
    const QByteArray bytes = ReadMember(index, Member, MaxMemberSize(), Advance);
    const trv::TDoubleArray values = LocationsFromBytes(bytes.constData(), bytes.size());
    auto coords = std::make_shared<const trv::TSingleArray>(values.begin(), values.end());
    FCache.SetData(Member, coords);
    return coords;
}

bool TSkyrandelPackage::HasAsset(const QString& AssetName) const
{
    return IndexOf(QStringLiteral("assets/") + AssetName) >= 0;
}

// Calls Read with the index, the full member name and the size once the limits allow it. Nothing
// is charged here: Read has to add what it unpacks to FAssetBytes itself.
void TSkyrandelPackage::ReadAssetMember(const QString& AssetName, const TAssetRead& Read) const
{
    const QString member = QStringLiteral("assets/") + AssetName;
    const int64_t index = IndexOf(member);
    if (index < 0)
        throw trv::Exception(QStringLiteral("Asset not found"));
    AsMemberError(member, [&] {
        const int64_t size = MemberSize(index, member, MaxAssetSize());
        // Compared with what is left rather than by adding up, so no sum can overflow. With a
        // limit of 100 and 70 used, an asset of 30 still fits and one of 31 does not.
        if (size > FMaxAssetBytes - FAssetBytes)
            Refuse(member,
                   QStringLiteral("is not read: with it the package's assets would unpack to more than "
                                  "%1 bytes together")
                       .arg(FMaxAssetBytes));
        Read(index, member, size);
    });
}

QByteArray TSkyrandelPackage::ReadAsset(const QString& AssetName) const
{
    QByteArray bytes;
    ReadAssetMember(AssetName, [&](int64_t Index, const QString& Member, int64_t Size) {
        bytes = QByteArray(qsizetype(Size), Qt::Uninitialized);
        // Charged chunk by chunk, so a read that fails midway keeps what it has used of the
        // budget. Reading the same asset again charges it again.
        ReadMemberInto(Index, Member, std::as_writable_bytes(std::span(bytes.data(), size_t(bytes.size()))),
                       [&](int64_t Bytes) { FAssetBytes += Bytes; });
    });
    return bytes;
}

// Parses while it unpacks and tests the amount of text after each piece, so too much text stops
// the reading partway. The limit covers all documents this package has read so far, not this one
// alone.
QDomDocument TSkyrandelPackage::ReadAssetXml(const QString& AssetName, const trv::TXmlLimits& Limits) const
{
    QDomDocument doc;
    ReadAssetMember(AssetName, [&](int64_t Index, const QString& Member, int64_t Size) {
        trv::TXmlPiecewiseReader xml(Member, Limits);
        // Each read overwrites the same buffer, so a piece has to be given to the parser before
        // the next one is fetched.
        std::array<std::byte, XmlPieceBytes> piece;
        const int64_t charsLeft = FMaxAssetChars - FAssetChars;
        int64_t references = 0;
        qsizetype searched = 0;
        // The text so far, each reference counted at its cost.
        const auto counted = [&] {
            const QStringView text = xml.Text();
            // Searches just the text added since the last call, so the repeated checks do not
            // start over each time. 1,000 characters with 10 references count as 1,000 plus 10
            // times ReferenceAssetChars.
            references += text.mid(searched).count(u'&');
            searched = text.size();
            return int64_t(text.size()) + ReferenceAssetChars * references;
        };
        const auto checkChars = [&] {
            if (counted() > charsLeft)
                Refuse(Member,
                       QStringLiteral("is not read: with it the package's legends would hold more than "
                                      "%1 characters of text together")
                           .arg(FMaxAssetChars));
        };
        ReadMemberChunks(
            Index, Member, Size, piece.size(), [&](size_t) { return piece.data(); },
            [&](std::span<const std::byte> Read) {
                // Charged before the piece is parsed, so a document that proves invalid has still
                // used up its bytes.
                FAssetBytes += int64_t(Read.size());
                xml.Add(QByteArrayView(Read.data(), qsizetype(Read.size())));
                checkChars();
            });
        doc = xml.Document();
        // Counted again after the parser has finished, so that the amount tested is the amount
        // charged next.
        checkChars();
        // Unlike the bytes, the characters are charged once the document has succeeded, so a
        // refused one leaves the text total as it was.
        FAssetChars += counted();
    });
    return doc;
}

} // namespace sk
