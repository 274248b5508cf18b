#include "skvSkyrandelPackage.h"

#include "skUtils.h"
#include "skfcImageData.h"
#include "skfcLocationData.h"
#include "trvDoubleArrayUtils.h"
#include "trvSysUtils.h"
#include "trvXml.h"
#include "trvZipUtils.h"

#include <QDomElement>
#include <QFile>

#include <QtEndian>
#include <span>
#include <zip.h>

namespace sk {

namespace {

// Members are named with "/": the lookup finds them under either separator,
// and messages show the name the way the user's own platform writes paths.
QString MonthMember(const QString& VarName, int32_t Number)
{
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

} // namespace

QString TSkyrandelPackageCache::Key(const QString& VarName, int32_t ID)
{
    return QStringLiteral("_var=") + VarName + QStringLiteral(";_id=") + QString::number(ID);
}

TSharedSingleArray TSkyrandelPackageCache::GetData(const QString& Key) const
{
    const auto it = FData.constFind(Key);
    if (it == FData.constEnd())
        throw trv::EArgumentOutOfRangeException(QStringLiteral("Item not found"));
    return it.value();
}

void TSkyrandelPackageCache::SetData(const QString& Key, TSharedSingleArray Data)
{
    if (!Data || Data->empty())
        return;
    FData.insert(Key, std::move(Data));
}

TSkyrandelPackage::TSkyrandelPackage() = default;

TSkyrandelPackage::~TSkyrandelPackage()
{
    if (FZip)
        zip_discard(FZip);
}

std::unique_ptr<TSkyrandelPackage> TSkyrandelPackage::OpenPackage(const QString& FileName)
{
    auto package = std::make_unique<TSkyrandelPackage>();
    package->Open(FileName);
    return package;
}

void TSkyrandelPackage::Open(const QString& FileName)
{
    if (FOpen)
        throw trv::EInvalidOperation(QStringLiteral("SkyrandelPackage is already open"));
    if (!QFile::exists(FileName))
        throw trv::EFileNotFoundException(QStringLiteral("File not found: ") + FileName);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &error);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString msg = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw trv::Exception(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(FileName, msg));
    }
    FZip = zip;
    FOpen = true;
    LoadInfo();
}

int64_t TSkyrandelPackage::IndexOf(const QString& Name) const
{
    return FZip ? trv::ZipFileIndexOf(FZip, Name) : -1;
}

int64_t TSkyrandelPackage::MemberSize(int64_t Index, const QString& Name) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZip, zip_uint64_t(Index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw trv::Exception(QStringLiteral("Cannot read the package member %1: %2")
                                 .arg(Name, QString::fromUtf8(zip_strerror(FZip))));
    const int64_t cap = MaxMemberSize();
    if (st.size > zip_uint64_t(cap))
        throw trv::Exception(
            QStringLiteral("The package member %1 is larger than %2 bytes").arg(Name).arg(cap));
    return int64_t(st.size);
}

void TSkyrandelPackage::ReadMemberInto(int64_t Index, const QString& Name, std::span<std::byte> Buffer) const
{
    // The member is closed on every way out.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(FZip, zip_uint64_t(Index), 0), zip_fclose);
    if (!file)
        throw trv::Exception(QStringLiteral("Cannot read the package member %1: %2")
                                 .arg(Name, QString::fromUtf8(zip_strerror(FZip))));
    const zip_int64_t got = Buffer.empty() ? 0 : zip_fread(file.get(), Buffer.data(), Buffer.size());
    // One more byte must not be there: the directory's size is what we trust.
    char extra;
    const zip_int64_t more = got < 0 ? 0 : zip_fread(file.get(), &extra, 1);
    if (got < 0 || more < 0)
        throw trv::Exception(QStringLiteral("The package member %1 is damaged: %2")
                                 .arg(Name, QString::fromUtf8(zip_file_strerror(file.get()))));
    if (got != zip_int64_t(Buffer.size()) || more != 0)
        throw trv::Exception(QStringLiteral("The package member %1 is damaged: it does not hold the %2 bytes "
                                            "its directory entry declares")
                                 .arg(Name)
                                 .arg(Buffer.size()));
}

QByteArray TSkyrandelPackage::ReadMember(int64_t Index, const QString& Name) const
{
    QByteArray data(qsizetype(MemberSize(Index, Name)), Qt::Uninitialized);
    ReadMemberInto(Index, Name, std::as_writable_bytes(std::span(data.data(), size_t(data.size()))));
    return data;
}

void TSkyrandelPackage::LoadInfo()
{
    if (!FOpen)
        throw trv::EInvalidOperation(QStringLiteral("Package not open"));
    const int64_t index = IndexOf(QStringLiteral("Info.xml"));
    if (index < 0)
        throw trv::EInvalidOperation(QStringLiteral("Info data not found"));
    const QDomDocument doc =
        trv::XmlParseDocument(ReadMember(index, QStringLiteral("Info.xml")), QStringLiteral("Info.xml"));
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw trv::EInvalidOperation(QStringLiteral("Missing root node"));
    if (root.tagName() != QLatin1String("skpkg"))
        throw trv::EInvalidOperation(QStringLiteral("Invalid node name"));
    auto info = std::make_unique<TSkyrandelPackageInfo>();
    // The fixed message stays; the attribute and the reason travel nested in it.
    const char* attribute = "";
    try {
        auto required = [&](const char* name) {
            attribute = name;
            if (!root.hasAttribute(QLatin1String(name)))
                throw trv::Exception(QStringLiteral("Info.xml: the attribute \"%1\" is missing").arg(name));
            return root.attribute(QLatin1String(name));
        };
        info->CountryCode = root.attribute(QStringLiteral("code"));
        info->CountryName = root.attribute(QStringLiteral("name"));
        info->ForecastID = StrToForecastID(required("id"));
        info->Level = trv::StrToInt(required("level"));
        info->PubDate = StrToPubDate(required("pubdate"));
        for (QDomElement v = root.firstChildElement(QStringLiteral("var")); !v.isNull();
             v = v.nextSiblingElement(QStringLiteral("var")))
            info->Vars.append(v.text());
    } catch (const std::exception&) {
        try {
            if (root.hasAttribute(QLatin1String(attribute)))
                std::throw_with_nested(
                    trv::Exception(QStringLiteral("Info.xml: the attribute \"%1\" holds \"%2\"")
                                       .arg(attribute, root.attribute(QLatin1String(attribute)))));
            throw;
        } catch (const std::exception&) {
            std::throw_with_nested(trv::EInvalidOperation(QStringLiteral("Unable to load info")));
        }
    }
    FInfo = std::move(info);
}

bool TSkyrandelPackage::HasVar(const QString& VarName) const
{
    return FInfo && FInfo->Vars.contains(VarName);
}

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

TSharedSingleArray TSkyrandelPackage::ReadMonthData(const QString& VarName, int32_t MonthIndex, bool UseCache)
{
    if (MonthIndex < 1 || MonthIndex > 12)
        throw trv::EArgumentException(QStringLiteral("MonthIndex is not valid"));
    if (UseCache && FCache.HasData(VarName, MonthIndex))
        return FCache.GetData(VarName, MonthIndex);
    if (!FInfo)
        throw trv::EInvalidOperation(QStringLiteral("Package not open"));
    int32_t number = MonthIndex;
    if (!FInfo->ForecastID.IsCLM) {
        number = 1;
        TMonthIndex month = FInfo->ForecastID.FirstDataMonth();
        while (month.M != MonthIndex && number < 12) {
            month = month.AddMonth();
            ++number;
        }
    }
    const QString member = MonthMember(VarName, number);
    const int64_t index = IndexOf(member);
    if (index < 0)
        throw trv::Exception(QStringLiteral("Unable to locate entry: ") + member);
    // Read straight into the grid's own block and turned into floats there,
    // with no second buffer and no copy.
    auto cells = std::make_shared<trv::TSingleArray>();
    ReadGridMember(index, member, *cells);
    trv::ScaledIntBitsToSingles(*cells, 100.0, -9999.0);
    TSharedSingleArray grid = std::move(cells);
    if (UseCache)
        FCache.SetData(VarName, MonthIndex, grid);
    return grid;
}

void TSkyrandelPackage::ReadGridMember(int64_t Index, const QString& Member, trv::TSingleArray& Cells)
{
    // The members hold the integers byte for byte (little-endian, as this
    // platform is): their bits are read as they stand into the float block.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "grid members are little-endian");
    const int64_t size = MemberSize(Index, Member);
    if (size % 4 != 0)
        throw trv::Exception(QStringLiteral("Invalid data size"));
    Cells.resize(size_t(size / 4));
    ReadMemberInto(Index, Member, std::as_writable_bytes(std::span(Cells)));
}

void TSkyrandelPackage::CheckMembers()
{
    if (!FInfo)
        throw trv::EInvalidOperation(QStringLiteral("Package not open"));
    // Every error names the member: the reader's own ones do, the others
    // ("Invalid data size", a broken coordinate array) get it put in front.
    const auto check = [](const QString& Member, const auto& Read) {
        try {
            Read();
        } catch (const trv::Exception& e) {
            if (e.Message().contains(Member))
                throw;
            std::throw_with_nested(trv::Exception(
                QStringLiteral("The package member %1 cannot be read: %2").arg(Member, e.Message())));
        }
    };
    // One block serves every grid read through: only the reading is checked.
    trv::TSingleArray scratch;
    for (const QString& var : FInfo->Vars) {
        const int32_t count = GetFileCount(var);
        for (int32_t number = 1; number <= count; ++number) {
            const QString member = MonthMember(var, number);
            check(member, [&] { ReadGridMember(IndexOf(member), member, scratch); });
        }
        // Kept in the cache: the first panel that shows the variable reads
        // them anyway.
        for (const QString& member : {LatsMember(var), LonsMember(var)})
            if (IndexOf(member) >= 0)
                check(member, [&] { ReadCoordinates(member, QString()); });
    }
}

TSharedSingleArray TSkyrandelPackage::ReadCoordinates(const QString& Member, const QString& MissingMessage)
{
    if (FCache.HasData(Member))
        return FCache.GetData(Member);
    const int64_t index = IndexOf(Member);
    if (index < 0)
        throw trv::Exception(MissingMessage);
    const QByteArray bytes = ReadMember(index, Member);
    const trv::TDoubleArray values = LocationsFromBytes(bytes.constData(), bytes.size());
    auto coords = std::make_shared<const trv::TSingleArray>(values.begin(), values.end());
    FCache.SetData(Member, coords);
    return coords;
}

void TSkyrandelPackage::ReadVarGrid(const QString& VarName, TSharedSingleArray& Lats,
                                    TSharedSingleArray& Lons)
{
    Lats.reset();
    Lons.reset();
    Lats = ReadCoordinates(LatsMember(VarName),
                           QStringLiteral("Cannot find latitude location data for ") + VarName);
    Lons = ReadCoordinates(LonsMember(VarName),
                           QStringLiteral("Cannot find longitude location data for ") + VarName);
}

bool TSkyrandelPackage::HasAsset(const QString& AssetName) const
{
    return IndexOf(QStringLiteral("assets/") + AssetName) >= 0;
}

QByteArray TSkyrandelPackage::ReadAsset(const QString& AssetName) const
{
    const QString member = QStringLiteral("assets/") + AssetName;
    const int64_t index = IndexOf(member);
    if (index < 0)
        throw trv::Exception(QStringLiteral("Asset not found"));
    return ReadMember(index, member);
}

} // namespace sk
