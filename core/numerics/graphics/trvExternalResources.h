#pragma once

// The process-wide registry of named images read from image files. Entries
// are read when registered (preload) or at the first request (on demand),
// and live until the process ends. Main thread only.

#include <QHash>
#include <QImage>
#include <QString>

#include <memory>

namespace trv {

enum TExternalResourceType
{
    ertPng,
    ertBitmap32
};
enum TExternalResourceLoadPolicy
{
    lpOnDemmand,
    lpPreload
};

class TExternalResource
{
public:
    TExternalResource(const QString& ResID, TExternalResourceType ResType, const QString& FileName,
                      TExternalResourceLoadPolicy LoadPolicy);
    // An entry that already holds its image (loaded, no file, preload).
    TExternalResource(const QString& ResID, TExternalResourceType ResType, QImage* ResObj);
    ~TExternalResource();
    TExternalResource(const TExternalResource&) = delete;
    TExternalResource& operator=(const TExternalResource&) = delete;

    const QString& ResID() const { return FResID; }
    TExternalResourceType ResType() const { return FResType; }
    const QString& FileName() const { return FFileName; }
    // The image, read from the file first when it is not loaded yet.
    QImage* ResObj();
    bool IsLoaded() const { return FResObj != nullptr; }
    TExternalResourceLoadPolicy LoadPolicy() const { return FLoadPolicy; }
    // Whether the entry deletes its image when it dies (true at first).
    bool IsOwner() const { return FIsOwner; }
    void SetIsOwner(bool Value) { FIsOwner = Value; }

private:
    QString FResID;
    TExternalResourceType FResType;
    QString FFileName;
    TExternalResourceLoadPolicy FLoadPolicy;
    std::unique_ptr<QImage> FResObj;
    bool FIsOwner = true;
};

class TExternalResourceTypeLoader
{
public:
    TExternalResourceTypeLoader() = delete;
    // A name starting with "@" is relative to the program's folder.
    static std::unique_ptr<QImage> Load(TExternalResourceType ResType, const QString& FileName);
};

class TExternalResources
{
public:
    static TExternalResources& Instance();
    static bool IsReady();

    TExternalResource* Add(const QString& ResID, TExternalResourceType ResType, const QString& FileName,
                           TExternalResourceLoadPolicy LoadPolicy = lpOnDemmand);
    // Takes ResObj (not null) into the registry.
    TExternalResource* Add(const QString& ResID, TExternalResourceType ResType, QImage* ResObj);

    // The image of a registered name ("Resource not found: <name>" else).
    QImage* GetObject(const QString& Name);
    // The entry of a registered name ("Item not found" else).
    TExternalResource& GetResource(const QString& Name);
    bool HasResource(const QString& Name) const { return FResources.contains(Name); }
    const QHash<QString, std::shared_ptr<TExternalResource>>& Resources() const { return FResources; }

private:
    TExternalResources() = default;
    TExternalResource* Register(std::shared_ptr<TExternalResource> Entry);

    QHash<QString, std::shared_ptr<TExternalResource>> FResources;
};

} // namespace trv
