#include "skvOpenedShapeFile.h"

#include "trvShapeFile.h"
#include "trvShapePointConverter.h"
#include "trvSysUtils.h"

namespace skv {

TOpenedShpFile::TOpenedShpFile(QString ShpFileName, QString Projection,
                               std::unique_ptr<trv::TShpFile> ShpFile)
    : FShpFileName(std::move(ShpFileName)), FProjection(std::move(Projection)), FShpFile(std::move(ShpFile))
{}

TOpenedShpFile::~TOpenedShpFile() = default;

void TOpenedShpFile::SetShpLabel(const QString& Value)
{
    if (Value == FShpLabel)
        return;
    FShpLabel = Value;
    Changed(QStringLiteral("ShpLabel"));
}

void TOpenedShpFile::SetShpColor(trv::TColor Value)
{
    if (Value == FShpColor)
        return;
    FShpColor = Value;
    Changed(QStringLiteral("ShpColor"));
}

void TOpenedShpFile::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    Changed(QStringLiteral("Visible"));
}

void TOpenedShpFile::Changed(const QString& PropName)
{
    if (FOnChanged)
        FOnChanged(this, PropName);
}

TOpenedShpFileList::TOpenedShpFileList() = default;

TOpenedShpFileList::~TOpenedShpFileList()
{
    // Entries go without events: nobody may listen to a list being destroyed.
    for (auto& item : FItems)
        item->SetOnChanged(nullptr);
}

TOpenedShpFile* TOpenedShpFileList::Open(const QString& ShpFileName, const QString& ShpLabel,
                                         const QString& Projection, trv::TColor ShpColor)
{
    std::unique_ptr<trv::TShpFile> shapes =
        trv::TShpFile::LoadFromFile(ShpFileName, trv::TSHapePointConverterFactory::GetObject(Projection));
    auto item = std::make_unique<TOpenedShpFile>(ShpFileName, Projection, std::move(shapes));
    item->SetShpLabel(ShpLabel);
    item->SetShpColor(ShpColor);
    return Add(std::move(item));
}

TOpenedShpFile* TOpenedShpFileList::Add(std::unique_ptr<TOpenedShpFile> Item)
{
    if (!Item)
        throw trv::EArgumentNilException(QStringLiteral("Item"));
    TOpenedShpFile* item = Item.get();
    FItems.push_back(std::move(Item));
    FOnAdded.Send(this, item);
    item->SetOnChanged([this](TOpenedShpFile* Sender, const QString&) { FOnItemChanged.Send(this, Sender); });
    return item;
}

TOpenedShpFile* TOpenedShpFileList::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw trv::EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FItems[size_t(Index)].get();
}

int TOpenedShpFileList::IndexOf(const TOpenedShpFile* Item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == Item)
            return i;
    return -1;
}

std::unique_ptr<TOpenedShpFile> TOpenedShpFileList::Extract(int Index)
{
    Item(Index); // range check
    std::unique_ptr<TOpenedShpFile> item = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    FOnRemoved.Send(this, item.get());
    item->SetOnChanged(nullptr);
    return item;
}

void TOpenedShpFileList::Delete(int Index)
{
    Extract(Index);
}

void TOpenedShpFileList::Clear()
{
    while (!FItems.empty())
        Delete(0);
}

} // namespace skv
