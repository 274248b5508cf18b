#pragma once

// A list of named favourites of one kind, kept in the user's own XML file
// "<roaming data>/Trevalonics/Norvaki/Favourites/<kind>.xml":
//   <favourites><kind-element name="..." .../>...</favourites>
// A program makes one subclass of TBaseFavourite per kind; the subclass
// names the file and the element and adds its own attributes.

#include "trvUnreadFileKeeper.h"

#include <QDomElement>
#include <QString>

#include <memory>
#include <vector>

namespace trv {

class TFavouriteData;

class TBaseFavourite
{
public:
    explicit TBaseFavourite(TFavouriteData* FavData) : FFavData(FavData) {}
    virtual ~TBaseFavourite() = default;
    TBaseFavourite(const TBaseFavourite&) = delete;
    TBaseFavourite& operator=(const TBaseFavourite&) = delete;

    // The base writes and reads the attribute "name" (missing reads as "").
    virtual void SaveToNode(QDomElement& Node);
    virtual void LoadFromNode(const QDomElement& Node);

    QString Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    TFavouriteData* FavData() const { return FFavData; }

    // Removes this favourite from its list, which destroys it: do not use the
    // object afterwards. A favourite not in the list stays as it is.
    void Delete();

    // The text converted, or Default when it does not convert.
    static bool SafeStrToBool(const QString& Value, bool Default);
    static int32_t SafeStrToInt(const QString& Value, int32_t Default);
    // In the process's number format.
    static float SafeStrToFloat(const QString& Value, float Default);

private:
    TFavouriteData* FFavData; // not owned
    QString FName;
};

// The kind of a favourite list: its file's base name, its element name and
// how a favourite of it is made.
class TFavouriteClass
{
public:
    virtual ~TFavouriteClass() = default;
    virtual QString GetFilename() const = 0;
    virtual QString GetNodeName() const = 0;
    virtual std::unique_ptr<TBaseFavourite> Create(TFavouriteData* FavData) const = 0;
};

// The kind of TFav, which gives static GetFilename() and GetNodeName() and a
// constructor taking the list.
template <typename TFav> class TFavouriteClassOf : public TFavouriteClass
{
public:
    QString GetFilename() const override { return TFav::GetFilename(); }
    QString GetNodeName() const override { return TFav::GetNodeName(); }
    std::unique_ptr<TBaseFavourite> Create(TFavouriteData* FavData) const override
    {
        return std::make_unique<TFav>(FavData);
    }
};

class TFavouriteData
{
public:
    // Creates the kind's folder and reads its file; a missing, unreadable or
    // malformed file gives an empty list, and a favourite that fails to read
    // is left out. A file that did not read whole is kept as a backup by the
    // next save, which tells the user once.
    explicit TFavouriteData(std::unique_ptr<TFavouriteClass> FavouriteClass);
    template <typename TFav> static std::unique_ptr<TFavouriteData> For()
    {
        return std::make_unique<TFavouriteData>(std::make_unique<TFavouriteClassOf<TFav>>());
    }

    // Not added to the list.
    std::unique_ptr<TBaseFavourite> CreateNewFavourite();
    // The list owns the favourite from then on.
    TBaseFavourite* Add(std::unique_ptr<TBaseFavourite> Fav);
    // Destroys Fav when the list holds it.
    void Remove(TBaseFavourite* Fav);
    TBaseFavourite* GetFav(int32_t Index) const;
    int32_t Count() const { return int32_t(FItems.size()); }
    // Every favourite whose name equals Name with A to Z folded, in order.
    std::vector<TBaseFavourite*> FindItems(const QString& Name) const;

    // Writes the file (EFCreateError when it cannot be written, also when
    // the folder could not be created).
    void Save();
    // The file as it was before the last save replaced it, when it had not
    // read whole; empty otherwise.
    const QString& BackupFileName() const { return FUnreadFile.BackupFileName(); }

    QString Filename() const { return FFilename; }
    const TFavouriteClass& FavClass() const { return *FFavClass; }

private:
    void Load();

    std::vector<std::unique_ptr<TBaseFavourite>> FItems;
    QString FFilename;
    std::unique_ptr<TFavouriteClass> FFavClass;
    TUnreadFileKeeper FUnreadFile{QStringLiteral("favourites"), QStringLiteral("Favourites")};
};

} // namespace trv
