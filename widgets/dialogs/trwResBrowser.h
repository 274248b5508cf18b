#pragma once

// The resource browser hosts call: sources added to it are offered in an
// open or save dialog, and the user's choice comes back as a result that
// refers into the browser's sources (valid while the browser lives).

#include "trwResBrowserModel.h"

#include <memory>
#include <vector>

namespace trw {

class IResBrowserResult
{
public:
    virtual ~IResBrowserResult() = default;
    virtual TResBrowserSource* GetSource() const = 0;
    virtual TResBrowserFolder* GetFolder() const = 0;
    // Null in save mode when no item was selected.
    virtual TResBrowserItem* GetItem() const = 0;
    virtual QString GetName() const = 0;
};
using IResBrowserResultPtr = std::shared_ptr<IResBrowserResult>;

class IResBrowser
{
public:
    virtual ~IResBrowser() = default;
    // The browser owns the source from now on.
    virtual void AddSource(std::unique_ptr<TResBrowserSource> Source) = 0;
    // Null when the user cancels.
    virtual IResBrowserResultPtr Execute(TResBrowserMode Mode) = 0;
};
using IResBrowserPtr = std::shared_ptr<IResBrowser>;

// Makes a new source for a browser; hosts keep lists of these.
class IResBrowserSourceProvider
{
public:
    virtual ~IResBrowserSourceProvider() = default;
    virtual std::unique_ptr<TResBrowserSource> CreateSource() = 0;
};

class TResBrowser : public IResBrowser
{
public:
    void AddSource(std::unique_ptr<TResBrowserSource> Source) override;
    IResBrowserResultPtr Execute(TResBrowserMode Mode) override;

private:
    std::vector<std::unique_ptr<TResBrowserSource>> FSources;
};

class TResBrowserResult : public IResBrowserResult
{
public:
    TResBrowserResult(TResBrowserSource* Source, TResBrowserFolder* Folder, TResBrowserItem* Item,
                      const QString& Name)
        : FSource(Source), FFolder(Folder), FItem(Item), FName(Name)
    {}
    TResBrowserSource* GetSource() const override { return FSource; }
    TResBrowserFolder* GetFolder() const override { return FFolder; }
    TResBrowserItem* GetItem() const override { return FItem; }
    QString GetName() const override { return FName; }

private:
    TResBrowserSource* FSource;
    TResBrowserFolder* FFolder;
    TResBrowserItem* FItem;
    QString FName;
};

class TResBrowserFactory
{
public:
    TResBrowserFactory() = delete;
    static IResBrowserPtr GetObject();
};

class TResBrowserResultFactory
{
public:
    TResBrowserResultFactory() = delete;
    static IResBrowserResultPtr GetObject(TResBrowserSource* Source, TResBrowserFolder* Folder,
                                          TResBrowserItem* Item, const QString& Name);
};

} // namespace trw
