#pragma once

#include "dbfCodePage.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace trv {

// One value of a table record.
class IDBFFieldValue
{
public:
    virtual ~IDBFFieldValue() = default;
    // The field's type letter.
    virtual char GetType() const = 0;
    virtual bool IsNULL() const = 0;
    // The value's text; empty for NULL.
    virtual QString ToString() const = 0;
};

class IDBFCharFieldValue : public virtual IDBFFieldValue
{
public:
    virtual QByteArray GetValue() const = 0;
};

class IDBFDateFieldValue : public virtual IDBFFieldValue
{
public:
    virtual QDate GetValue() const = 0;
};

class IDBFFloatFieldValue : public virtual IDBFFieldValue
{
public:
    virtual float GetValue() const = 0;
};

class IDBFNumericFieldValue : public virtual IDBFFieldValue
{
public:
    virtual double GetValue() const = 0;
};

class IDBFLogicalFieldValue : public virtual IDBFFieldValue
{
public:
    virtual bool GetValue() const = 0;
};

// One record: an element per field, nullptr for a field of a type that is not read.
using TDBFFieldValueDynArray = std::vector<std::shared_ptr<IDBFFieldValue>>;

class TDBFFieldValue : public virtual IDBFFieldValue
{
public:
    explicit TDBFFieldValue(char FieldType) : FFieldType(FieldType) {}

    char GetType() const override { return FFieldType; }
    bool IsNULL() const override { return FIsNULL; }
    QString ToString() const override { return FIsNULL ? QString() : GetString(); }

protected:
    virtual QString GetString() const = 0;
    char FFieldType;
    bool FIsNULL = false;
};

// Each ReadField decodes one field from its bytes in a record into a new
// value, Read into an existing one. A number or date that does not convert
// raises EConvertError.

class TDBFCharFieldValue : public TDBFFieldValue, public IDBFCharFieldValue
{
public:
    TDBFCharFieldValue();
    QByteArray GetValue() const override { return FValue; }
    // The bytes as they stand, trailing blanks kept.
    static std::shared_ptr<TDBFCharFieldValue> ReadField(const char* Bytes, int Length);
    // The same decoding into this value.
    void Read(const char* Bytes, int Length);
    // The code page the text is decoded from (Windows-1252 until set).
    const TDBFCodePage& CodePage() const { return *FCodePage; }
    void SetCodePage(const TDBFCodePage& Value) { FCodePage = &Value; }

protected:
    // The bytes decoded from the value's code page.
    QString GetString() const override;

private:
    QByteArray FValue;
    const TDBFCodePage* FCodePage = &TDBFCodePage::Windows1252();
};

class TDBFDateFieldValue : public TDBFFieldValue, public IDBFDateFieldValue
{
public:
    TDBFDateFieldValue();
    QDate GetValue() const override { return FValue; }
    // Year (4 digits), month (2), day (2); NULL when blank.
    static std::shared_ptr<TDBFDateFieldValue> ReadField(const char* Bytes, int Length);
    // The same decoding into this value.
    void Read(const char* Bytes, int Length);

protected:
    // The date in the process's short date format.
    QString GetString() const override;

private:
    QDate FValue;
};

class TDBFFloatFieldValue : public TDBFFieldValue, public IDBFFloatFieldValue
{
public:
    TDBFFloatFieldValue();
    float GetValue() const override { return FValue; }
    // A decimal number with "."; NULL when blank.
    static std::shared_ptr<TDBFFloatFieldValue> ReadField(const char* Bytes, int Length);
    // The same decoding into this value.
    void Read(const char* Bytes, int Length);

protected:
    // Up to 15 significant digits with the process decimal separator.
    QString GetString() const override;

private:
    float FValue = 0;
};

class TDBFNumericFieldValue : public TDBFFieldValue, public IDBFNumericFieldValue
{
public:
    TDBFNumericFieldValue();
    double GetValue() const override { return FValue; }
    static std::shared_ptr<TDBFNumericFieldValue> ReadField(const char* Bytes, int Length);
    // The same decoding into this value.
    void Read(const char* Bytes, int Length);

protected:
    QString GetString() const override;

private:
    double FValue = 0;
};

class TDBFLogicalFieldValue : public TDBFFieldValue, public IDBFLogicalFieldValue
{
public:
    TDBFLogicalFieldValue();
    bool GetValue() const override { return FValue; }
    // True for 'T', 'Y', 't', 'y'; false for any other byte.
    static std::shared_ptr<TDBFLogicalFieldValue> ReadField(const char* Bytes, int Length);
    // The same decoding into this value.
    void Read(const char* Bytes, int Length);

protected:
    // "True" or "False".
    QString GetString() const override;

private:
    bool FValue = false;
};

} // namespace trv
