#pragma once

#include "trvSysUtils.h"

#include <QString>
#include <QStringList>

namespace trv {

// "The file \"<name>\" could not be found".
class EFileNotFound : public Exception
{
public:
    explicit EFileNotFound(const QString& FileName);
};

// A path as its trimmed elements (split at "/" and "\\"), with searches for a
// file in the folders along it. Elements are joined with "/"; a path that
// starts with a separator has an empty first element, which stands for the
// root folder.
class TPathElements
{
public:
    // With StripFileElement, a path naming an existing file loses its last
    // element (the file name).
    TPathElements(const QString& Path, bool StripFileElement);

    int Count() const { return int(FStrings.size()); }
    QString GetElement(int Index) const;
    void SetElement(int Index, const QString& Value);

    QString ToString() const;
    QString ToStringUpToIndex(int UpToIndex) const;
    int IndexFromStart(const QString& Element) const;
    int IndexFromEnd(const QString& Element) const;

    bool PathContainsFile(int Index, const QString& FileName) const;
    // ResultPath is the file's full name with IncFileName, else its folder.
    bool PathContainsFile(int Index, const QString& FileName, bool IncFileName, QString& ResultPath) const;

    // The shallowest / deepest folder along the path holding the file;
    // EFileNotFound when none does.
    QString PathContainingFileFromStart(const QString& FileName, bool IncFileName) const;
    QString PathContainingFileFromEnd(const QString& FileName, bool IncFileName) const;
    static QString PathContainingFileFromStart(const QString& Path, const QString& FileName,
                                               bool IncFileName);
    static QString PathContainingFileFromEnd(const QString& Path, const QString& FileName, bool IncFileName);
    bool TryPathContainingFileFromStart(const QString& FileName, bool IncFileName, QString& ResultPath) const;
    bool TryPathContainingFileFromEnd(const QString& FileName, bool IncFileName, QString& ResultPath) const;

    [[noreturn]] static void RaiseFileNotFoundError(const QString& FileName);

private:
    QStringList FStrings;
};

} // namespace trv
