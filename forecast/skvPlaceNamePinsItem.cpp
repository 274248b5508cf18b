/*
 * Wraps loaded pin lists in items that can be switched on and off. The list's loader builds one
 * item per file, and an item signals its change event when its visibility flips.
 */
#include "skvPlaceNamePinsItem.h"

#include <QLoggingCategory>

#include <exception>

namespace sk {

namespace {
Q_LOGGING_CATEGORY(lcPlaceNames, "skykit.placenames")
}

TPlaceNamePinsItem::TPlaceNamePinsItem(std::unique_ptr<TPlaceNamePins> Item) : FPins(std::move(Item))
{
    if (!FPins)
        throw trv::EArgumentNilException(QStringLiteral("Item"));
}

void TPlaceNamePinsItem::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    // Stored before sending, so a callback asking Visible() already gets the new value.
    FVisible = Value;
    FOnChanged.Send(this);
}

void TPlaceNamePinsItemList::LoadItems(const QStringList& FileNames)
{
    for (const QString& FileName : FileNames) {
        try {
            auto Pins = std::make_unique<TPlaceNamePins>();
            Pins->LoadFromFile(FileName);
            // Reached after a successful load, so a failure leaves no half-read item.
            FItems.push_back(std::make_unique<TPlaceNamePinsItem>(std::move(Pins)));
        } catch (const std::exception& E) {
            qCWarning(lcPlaceNames) << "Place names" << FileName << "left out:" << E.what();
        } catch (...) {
            qCWarning(lcPlaceNames) << "Place names" << FileName << "left out: unknown error";
        }
    }
}

} // namespace sk
