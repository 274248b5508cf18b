/*
 * Passes the raw bytes of 8-bit strings to the TBase64ByteEncoding workers, behind an interface
 * whose factory hands out one shared object.
 */
#include "trvBase64StringEncoding.h"

#include "trvBase64ByteEncoding.h"

namespace trv {

IBase64StringEncoding::~IBase64StringEncoding() = default;

QByteArray TBase64StringEncoding::Encode(const QByteArray& InputString)
{
    return TBase64ByteEncoding::Encode(reinterpret_cast<const uint8_t*>(InputString.constData()),
                                       static_cast<size_t>(InputString.size()));
}

QByteArray TBase64StringEncoding::Decode(const QByteArray& InputString)
{
    return TBase64ByteEncoding::Decode(InputString.constData(), static_cast<size_t>(InputString.size()));
}

std::shared_ptr<IBase64StringEncoding> TBase64StringEncodingFactory::GetObject()
{
    // Created on the first call and kept afterwards; the class has no fields, so callers can share
    // the one instance.
    static const std::shared_ptr<IBase64StringEncoding> Shared = std::make_shared<TBase64StringEncoding>();
    return Shared;
}

} // namespace trv
