/*
 * Opens a country's unpacked base data: the constructor parses the description, then lists the
 * shape, place-name and layer files. These lists are taken once, so files added later are not
 * seen, whereas the climatology package is looked for on disk at each call. An invalid description
 * throws out of the constructor, so no package object exists without its info.
 */
#include "skvBasePkg.h"

#include "trvDateTime.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDateTime>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

namespace sk {

namespace {

QString ReadTextFile(const QString& FileName)
{
    QFile f(FileName);
    if (!f.exists())
        throw trv::EFileNotFoundException(QStringLiteral("File not found: ") + FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw trv::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

void TBasePkgInfo::Parse(const QString& Xml, const QString& Source)
{
    // Reset first, so a failed parse leaves an empty code, version 0 and the current time instead
    // of values from an earlier call.
    CountryCode.clear();
    Date = trv::QDateTimeToDateTime(QDateTime::currentDateTime());
    Version = 0;
    const QDomDocument doc = trv::XmlParseDocument(Xml.toUtf8(), Source);
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw trv::Exception(QStringLiteral("Missing root node"));
    if (root.tagName() != QLatin1String("basePkg"))
        throw trv::Exception(QStringLiteral("Root node name is invalid"));
    if (!trv::XmlHasChild(root, QStringLiteral("code")) ||
        !trv::XmlHasChild(root, QStringLiteral("version")) || !trv::XmlHasChild(root, QStringLiteral("date")))
        throw trv::Exception(QStringLiteral("One or more required nodes is missing"));
    const QString code = trv::XmlReadChildText(root, QStringLiteral("code"));
    int32_t v = 0;
    double d = 0;
    // Both conversions go to locals, and the fields are set only after both succeed, so they never
    // mix old and new values.
    try {
        v = trv::StrToInt(trv::XmlReadChildText(root, QStringLiteral("version")));
        d = trv::YYYYMMDDToDate(trv::XmlReadChildText(root, QStringLiteral("date")));
    } catch (const std::exception&) {
        throw trv::Exception(QStringLiteral("One or more values is invalid"));
    }
    CountryCode = code;
    Version = v;
    Date = d;
}

void FillFileList(QStringList* Item, const QString& DirName, const QStringList& Extensions)
{
    if (!Item)
        throw trv::EArgumentNilException(QStringLiteral("Item"));
    if (DirName.isEmpty())
        throw trv::EArgumentException(QStringLiteral("DirName"));
    if (Extensions.isEmpty())
        throw trv::EArgumentNilException(QStringLiteral("Extensions"));
    // Cleared before the folder check, so a missing folder gives an empty list and not the
    // caller's old entries.
    Item->clear();
    const QDir dir(DirName);
    if (!dir.exists())
        return;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // The suffix is what follows the last dot: "roads.shp.xml" counts as ".xml", not ".shp".
        const QString suffix = QLatin1Char('.') + fi.suffix();
        for (const QString& ext : Extensions) {
            if (!fi.suffix().isEmpty() && trv::SameText(suffix, ext)) {
                Item->append(fi.absoluteFilePath());
                // One match is enough; going on could list the file twice if Extensions repeats an
                // entry.
                break;
            }
        }
    }
}

TBasePkg::TBasePkg(const QString& Path) : FPath(Path)
{
    auto info = std::make_unique<TBasePkgInfo>();
    const QString file = QDir(Path).filePath(QStringLiteral("Info.xml"));
    info->Parse(ReadTextFile(file), file);
    // Info() dereferences this pointer unchecked, which holds because the constructor sets it or
    // throws.
    FInfo = std::move(info);
    const QDir dir(Path);
    FillFileList(&FShapeFiles, dir.filePath(QStringLiteral("shp")), {QStringLiteral(".shp")});
    FillFileList(&FPlaceNameLayers, dir.filePath(QStringLiteral("names")),
                 {QStringLiteral(".shp"), QStringLiteral(".xml")});
    FillFileList(&FDataLayers, dir.filePath(QStringLiteral("layers")), {QStringLiteral(".layer")});
}

QString TBasePkg::HistoricalFileName() const
{
    return QDir(FPath).filePath(QStringLiteral("clm.skpkg"));
}

bool TBasePkg::HasHistorical() const
{
    return QFileInfo::exists(HistoricalFileName());
}

bool TBasePkg::GetPlaceNameLayer(const QString& Name, QString& FileName) const
{
    for (const QString& file : FPlaceNameLayers) {
        // Only the last extension is dropped, so "a.b.shp" answers to "a.b". When "towns.shp" and
        // "towns.xml" both exist, the sorted list puts the ".shp" first and it wins.
        if (trv::SameText(QFileInfo(file).completeBaseName(), Name)) {
            FileName = file;
            return true;
        }
    }
    // On a miss the output is emptied, so no earlier file name lingers in it.
    FileName.clear();
    return false;
}

} // namespace sk
