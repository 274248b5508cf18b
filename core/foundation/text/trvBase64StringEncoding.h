#pragma once

// Base64 over 8-bit strings (one byte per character); the same rules as
// TBase64ByteEncoding.

#include <QByteArray>

#include <memory>

namespace trv {

class IBase64StringEncoding
{
public:
    virtual ~IBase64StringEncoding();
    virtual QByteArray Encode(const QByteArray& InputString) = 0;
    virtual QByteArray Decode(const QByteArray& InputString) = 0;
};

class TBase64StringEncoding : public IBase64StringEncoding
{
public:
    QByteArray Encode(const QByteArray& InputString) override;
    QByteArray Decode(const QByteArray& InputString) override;
};

class TBase64StringEncodingFactory
{
public:
    TBase64StringEncodingFactory() = delete;
    static std::shared_ptr<IBase64StringEncoding> GetObject();
};

} // namespace trv
