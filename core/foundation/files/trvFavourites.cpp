/*
 * Keeps favourites in memory and mirrors them to one XML file. The constructor derives the file
 * name from the kind object and loads at once; from then on the list changes in memory alone until
 * Save writes all of it as a new document. A favourite converts itself to and from its element,
 * while the list owns the objects and picks the elements of its kind. Problems met while loading
 * are collected as text for the unread-file keeper, through which Save also writes.
 */
#include "trvFavourites.h"

#include "trvFileIO.h"
#include "trvSpecialFolders.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace trv {

namespace {

const QString FavouriteNameAttr = QStringLiteral("name");
const QString FavouritesRootName = QStringLiteral("favourites");

// The kind's file; empty when its folder cannot be made.
QString FavouritesFileName(const QString& BaseName)
{
    const QString AppData = TSpecialFolders::GetAppData();
    // An empty base would otherwise turn the path into one directly below the root folder.
    if (AppData.isEmpty())
        return {};
    const QString Folder = AppData + QStringLiteral("/Trevalonics/Norvaki/Favourites");
    if (!TryMakeFolder(Folder).isEmpty())
        return {};
    return Folder + QLatin1Char('/') + BaseName + QStringLiteral(".xml");
}

} // namespace

// ---------------------------------------------------------------------------
// TBaseFavourite

void TBaseFavourite::SaveToNode(QDomElement& Node)
{
    Node.setAttribute(FavouriteNameAttr, FName);
}

void TBaseFavourite::LoadFromNode(const QDomElement& Node)
{
    FName = Node.attribute(FavouriteNameAttr);
}

void TBaseFavourite::Delete()
{
    // No member may be touched after this call, since the list may have destroyed the object.
    if (FFavData)
        FFavData->Remove(this);
}

bool TBaseFavourite::SafeStrToBool(const QString& Value, bool Default)
{
    // Used only after a successful conversion, so whatever a failed one leaves here never gets
    // out.
    bool Result = false;
    return TryStrToBool(Value, Result) ? Result : Default;
}

int32_t TBaseFavourite::SafeStrToInt(const QString& Value, int32_t Default)
{
    int32_t Result = 0;
    return TryStrToInt(Value, Result) ? Result : Default;
}

float TBaseFavourite::SafeStrToFloat(const QString& Value, float Default)
{
    float Result = 0;
    return TryStrToFloat(Value, Result) ? Result : Default;
}

// ---------------------------------------------------------------------------
// TFavouriteData

TFavouriteData::TFavouriteData(std::unique_ptr<TFavouriteClass> FavouriteClass)
    : FFavClass(std::move(FavouriteClass))
{
    // Must come before Load, which reads this name and gives up at once when it is empty.
    FFilename = FavouritesFileName(FFavClass->GetFilename());
    Load();
}

void TFavouriteData::Load()
{
    // Having no file yet is no problem to report, so this leaves before the keeper is told
    // anything.
    if (FFilename.isEmpty() || !QFile::exists(FFilename))
        return;
    FItems.clear();
    QStringList problems;
    try {
        const QDomDocument Doc = XmlLoadDocument(FFilename);
        const QString NodeName = FFavClass->GetNodeName();
        int32_t Number = 0;
        for (QDomNode Node = Doc.documentElement().firstChild(); !Node.isNull(); Node = Node.nextSibling()) {
            if (Node.nodeName() != NodeName)
                continue;
            // Counts the elements of this kind from 1, dropped ones included, so "favourite 3" is
            // the third such element in the file.
            ++Number;
            // An exception from Create reaches the outer handler and empties the list; one from
            // LoadFromNode costs a single favourite.
            std::unique_ptr<TBaseFavourite> Fav = FFavClass->Create(this);
            try {
                Fav->LoadFromNode(Node.toElement());
            } catch (const std::exception& E) {
                // This favourite alone is dropped.
                problems << QStringLiteral("favourite %1: %2").arg(Number).arg(QString::fromUtf8(E.what()));
                continue;
            }
            FItems.push_back(std::move(Fav));
        }
    } catch (const std::exception& E) {
        // When the document as a whole fails, favourites already read go too, and this one message
        // replaces those collected so far.
        FItems.clear();
        problems = QStringList(QString::fromUtf8(E.what()));
    }
    FUnreadFile.SetSkipped(FFilename, problems);
}

std::unique_ptr<TBaseFavourite> TFavouriteData::CreateNewFavourite()
{
    return FFavClass->Create(this);
}

TBaseFavourite* TFavouriteData::Add(std::unique_ptr<TBaseFavourite> Fav)
{
    FItems.push_back(std::move(Fav));
    return FItems.back().get();
}

void TFavouriteData::Remove(TBaseFavourite* Fav)
{
    // Compares addresses, not names, so another favourite of the same name stays.
    const auto Found =
        std::find_if(FItems.begin(), FItems.end(),
                     [Fav](const std::unique_ptr<TBaseFavourite>& Item) { return Item.get() == Fav; });
    if (Found != FItems.end())
        FItems.erase(Found);
}

TBaseFavourite* TFavouriteData::GetFav(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FItems[std::size_t(Index)].get();
}

std::vector<TBaseFavourite*> TFavouriteData::FindItems(const QString& Name) const
{
    std::vector<TBaseFavourite*> Found;
    for (const auto& Item : FItems)
        if (SameText(Item->Name(), Name))
            Found.push_back(Item.get());
    return Found;
}

void TFavouriteData::Save()
{
    QDomDocument Doc = XmlNewDocument(FavouritesRootName);
    QDomElement Root = Doc.documentElement();
    for (const auto& Item : FItems) {
        QDomElement Node = Doc.createElement(FFavClass->GetNodeName());
        Root.appendChild(Node);
        Item->SaveToNode(Node);
    }
    // The folder could not be made at construction. The error is raised only here, so such a list
    // can still be filled and searched in memory.
    if (FFilename.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(FFilename));
    FUnreadFile.Save(FFilename, [&] { XmlSaveDocument(Doc, FFilename); });
}

} // namespace trv
