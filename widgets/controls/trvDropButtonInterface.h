#pragma once

// What a drop button and its drop form say to each other: the typed value a
// form sends back (TDropData), the button's side (IDropButtonInterface), the
// form's side (IDropFormInterface), and helpers for drop forms.

#include "trvSysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class QObject;
class QWidget;

namespace trw {

enum TDropDataType
{
    dtString,
    dtInteger,
    dtDouble,
    dtSingle,
    dtObject,
    dtPointer,
    dtStringList,
    dtList
};

// Count of a value that is not a list.
class ENotListType : public trv::Exception
{
public:
    explicit ENotListType(TDropDataType ActualType)
        : trv::Exception(QStringLiteral("Data is not a List object")), FActualType(ActualType)
    {}
    TDropDataType ActualType() const { return FActualType; }

private:
    TDropDataType FActualType;
};

// One value of one kind with a free description.
class TDropData
{
public:
    TDropData(const QString& info, const QString& value);
    TDropData(const QString& info, const char* value) : TDropData(info, QString::fromUtf8(value)) {}
    TDropData(const QString& info, QObject* value);
    TDropData(const QString& info, void* value);
    TDropData(const QString& info, int32_t value);
    TDropData(const QString& info, double value);
    TDropData(const QString& info, float value);
    TDropData(const QString& info, const QStringList& value);
    TDropData(const QString& info, const QVariantList& value);

    QString Info;
    TDropDataType DataType;
    QString AsString;
    int32_t AsInteger = 0;
    double AsDouble = 0;
    float AsSingle = 0;
    QObject* AsObject = nullptr; // not owned
    void* AsPointer = nullptr;
    QStringList AsStringList;
    QVariantList AsList;
    QString TypeDesc;

    // The number of items of a list kind; ENotListType for any other kind.
    int Count() const;
};

class IDropButtonInterface
{
public:
    virtual ~IDropButtonInterface() = default;
    virtual void SendData(TDropData& data) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetImageIndex(int imageIndex) = 0;
    // The form reports that it has closed.
    virtual void DropFormClosed(QWidget* form) = 0;
};

// A drop form that implements this receives the button when it is shown
// (nullptr when the button goes first).
class IDropFormInterface
{
public:
    virtual ~IDropFormInterface() = default;
    virtual void SetDropButton(IDropButtonInterface* button) = 0;
};

// Makes Form a drop form window: a frameless Qt::Popup, which the window
// system draws with its drop shadow and which closes on a click outside it.
void DropForm_CreateParams(QWidget& Form);
// A drop form's activation change: activation needs nothing here (the owner
// keeps its active look under a pop-up); on deactivation the form closes and
// is released.
void DropForm_WMActivate(QWidget& Form, QWidget* OwnerWindow, bool Active);

} // namespace trw
