#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace trv {

// A path split at every separator ("/" or "\\"; empty elements kept), and a
// search for a file in the folders along it.
class IPathBreadcrumb
{
public:
    virtual ~IPathBreadcrumb() = default;
    virtual bool FindFileFromEnd(const QString& FileName, QString& FoundFileName) const = 0;
    virtual bool FindFileFromStart(const QString& FileName, QString& FoundFileName) const = 0;
    // Elements 0..min(Index, last), each followed by "/"; empty below 0.
    virtual QString BuildPath(int Index) const = 0;
    virtual QString GetPath() const = 0;
    virtual void SetPath(const QString& Path) = 0;
    virtual int GetCount() const = 0;
    virtual QString GetItem(int Index) const = 0;
};

using IPathBreadcrumbPtr = std::shared_ptr<IPathBreadcrumb>;

class TPathBreadcrumb : public IPathBreadcrumb
{
public:
    bool FindFileFromEnd(const QString& FileName, QString& FoundFileName) const override;
    bool FindFileFromStart(const QString& FileName, QString& FoundFileName) const override;
    QString BuildPath(int Index) const override;
    QString GetPath() const override { return FPath; }
    void SetPath(const QString& Path) override;
    int GetCount() const override { return int(FBreadcrumb.size()); }
    QString GetItem(int Index) const override;

private:
    bool TryIndex(int Index, const QString& FileName, QString& FoundFileName) const;

    QString FPath;
    QStringList FBreadcrumb;
};

class TPathBreadcrumbFactory
{
public:
    TPathBreadcrumbFactory() = delete;
    static IPathBreadcrumbPtr GetObject();
};

} // namespace trv
