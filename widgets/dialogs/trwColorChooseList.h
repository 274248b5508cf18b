#pragma once

// The user's named colour lists ("my colors") of the colour dialog, kept in
// an XML file: <list><mycolors name="..."><color r=".." g=".." b=".."/>...

#include "trvColor.h"

#include <QString>

#include <memory>
#include <vector>

namespace trw {

class TColorChooseList : public std::vector<trv::TColor>
{
public:
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }

private:
    QString FName;
};

class TColorChooseListDb
{
public:
    int Count() const { return static_cast<int>(FLists.size()); }
    TColorChooseList* Item(int Index) const { return FLists.at(Index).get(); }
    TColorChooseList* Add(const QString& Name);
    void Delete(int Index);
    void Clear() { FLists.clear(); }

    // Empties the store, then reads the file's lists. A list with a missing
    // or bad colour attribute is skipped; a file that cannot be read or
    // parsed ends reading there. Nothing is reported.
    void LoadFromFile(const QString& FileName);
    // Writes the store; nothing for an empty file name. Failures are silent.
    void SaveToFile(const QString& FileName) const;

private:
    std::vector<std::unique_ptr<TColorChooseList>> FLists;
};

} // namespace trw
