/*
 * Keeps named images in one registry that is built on first use, and reads their files through a
 * loader that turns them into ARGB32 images. Both Add forms build an entry and pass it to
 * Register, which reads preload entries at once and refuses a name already taken. Lookups by name
 * end in the entry's ResObj, where an on-demand file is read at the first request and then kept.
 */
#include "trvExternalResources.h"

#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QImageReader>

namespace trv {

namespace {

TExternalResources* g_instance = nullptr;

QString ResolveFileName(const QString& FileName)
{
    // Only a leading "@" is special. With the program in /opt/app, "@img/x.png" becomes
    // "/opt/app/img/x.png"; other names go to the reader unchanged.
    if (!FileName.startsWith(QLatin1Char('@')))
        return FileName;
    // Joined as it stands: "@../Resources/x.png" names a file beside the
    // program's folder.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + FileName.mid(1);
}

} // namespace

TExternalResource::TExternalResource(const QString& ResID, TExternalResourceType ResType,
                                     const QString& FileName, TExternalResourceLoadPolicy LoadPolicy)
    : FResID(ResID), FResType(ResType), FFileName(FileName), FLoadPolicy(LoadPolicy)
{}

TExternalResource::TExternalResource(const QString& ResID, TExternalResourceType ResType, QImage* ResObj)
    : FResID(ResID), FResType(ResType), FLoadPolicy(lpPreload), FResObj(ResObj)
{}

TExternalResource::~TExternalResource()
{
    // The unique_ptr would delete the image, so an entry that does not own it must let go of the
    // pointer first.
    if (!FIsOwner)
        (void)FResObj.release();
}

QImage* TExternalResource::ResObj()
{
    // If Load throws, FResObj stays empty and the next request tries the file again.
    if (!FResObj)
        FResObj = TExternalResourceTypeLoader::Load(FResType, FFileName);
    return FResObj.get();
}

std::unique_ptr<QImage> TExternalResourceTypeLoader::Load(TExternalResourceType ResType,
                                                          const QString& FileName)
{
    if (FileName.isEmpty())
        throw EInvalidOperation(QStringLiteral("Specified file name is empty string"));
    // Both accepted types take the same path below: the type is only checked, and QImageReader
    // works out the file's real format.
    if (ResType != ertPng && ResType != ertBitmap32)
        throw Exception(QStringLiteral("Unsupported ResType"));
    const QString path = ResolveFileName(FileName);
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw EInOutError(QStringLiteral("Cannot read image \"%1\": %2").arg(path, reader.errorString()));
    return std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32));
}

TExternalResources& TExternalResources::Instance()
{
    if (!g_instance)
        g_instance = new TExternalResources(); // lives until the process ends
    return *g_instance;
}

bool TExternalResources::IsReady()
{
    // Asks without creating the registry, which a call to Instance would do.
    return g_instance != nullptr;
}

TExternalResource* TExternalResources::Register(std::shared_ptr<TExternalResource> Entry)
{
    // Reading comes before the insert, so a preload file that cannot be read throws and leaves the
    // registry unchanged. A bad on-demand file shows up only at its first ResObj call.
    if (Entry->LoadPolicy() == lpPreload && !Entry->IsLoaded())
        Entry->ResObj();
    if (FResources.contains(Entry->ResID()))
        throw Exception(QStringLiteral("Duplicates not allowed"));
    // Points at the entry itself, not at its slot in the hash, so it stays valid when the hash
    // grows.
    TExternalResource* result = Entry.get();
    FResources.insert(Entry->ResID(), std::move(Entry));
    return result;
}

TExternalResource* TExternalResources::Add(const QString& ResID, TExternalResourceType ResType,
                                           const QString& FileName, TExternalResourceLoadPolicy LoadPolicy)
{
    return Register(std::make_shared<TExternalResource>(ResID, ResType, FileName, LoadPolicy));
}

TExternalResource* TExternalResources::Add(const QString& ResID, TExternalResourceType ResType,
                                           QImage* ResObj)
{
    if (!ResObj)
        throw EArgumentException(QStringLiteral("ResObj is null"));
    // Refused before the entry takes the image, so the caller keeps it.
    if (FResources.contains(ResID))
        throw Exception(QStringLiteral("Duplicates not allowed"));
    // The entry already holds its image, so Register reads no file for it.
    return Register(std::make_shared<TExternalResource>(ResID, ResType, ResObj));
}

QImage* TExternalResources::GetObject(const QString& Name)
{
    const auto found = FResources.constFind(Name);
    if (found == FResources.constEnd())
        throw Exception(QStringLiteral("Resource not found: ") + Name);
    return found.value()->ResObj();
}

TExternalResource& TExternalResources::GetResource(const QString& Name)
{
    const auto found = FResources.constFind(Name);
    if (found == FResources.constEnd())
        throw Exception(QStringLiteral("Item not found"));
    return *found.value();
}

} // namespace trv
