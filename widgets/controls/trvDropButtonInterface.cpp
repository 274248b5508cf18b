/*
 * Builds the typed values a drop form sends to its button, and prepares and releases drop form
 * windows. Each constructor sets DataType to match the field it fills, and Count relies on that
 * tag.
 */
#include "trvDropButtonInterface.h"

#include <QWidget>

namespace trw {

// The other value fields keep their defaults, so a reader must check DataType before choosing a
// field.
TDropData::TDropData(const QString& info, const QString& value)
    : Info(info), DataType(dtString), AsString(value)
{}

TDropData::TDropData(const QString& info, QObject* value) : Info(info), DataType(dtObject), AsObject(value) {}

TDropData::TDropData(const QString& info, void* value) : Info(info), DataType(dtPointer), AsPointer(value) {}

TDropData::TDropData(const QString& info, int32_t value) : Info(info), DataType(dtInteger), AsInteger(value)
{}

TDropData::TDropData(const QString& info, double value) : Info(info), DataType(dtDouble), AsDouble(value) {}

TDropData::TDropData(const QString& info, float value) : Info(info), DataType(dtSingle), AsSingle(value) {}

TDropData::TDropData(const QString& info, const QStringList& value)
    : Info(info), DataType(dtStringList), AsStringList(value)
{}

TDropData::TDropData(const QString& info, const QVariantList& value)
    : Info(info), DataType(dtList), AsList(value)
{}

int TDropData::Count() const
{
    switch (DataType) {
    case dtStringList:
        return static_cast<int>(AsStringList.size());
    case dtList:
        return static_cast<int>(AsList.size());
    default:
        // Throwing keeps a value that is no list apart from an empty list, which counts 0.
        throw ENotListType(DataType);
    }
}

void DropForm_CreateParams(QWidget& Form)
{
    // Changing window flags hides a visible widget, so call this before showing the form.
    Form.setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

void DropForm_WMActivate(QWidget& Form, QWidget*, bool Active)
{
    if (Active)
        return;
    Form.close();
    // Deletion waits for the event loop, so the event being handled can finish first.
    Form.deleteLater();
}

} // namespace trw
