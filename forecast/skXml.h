#pragma once

#include "trvSysUtils.h"

#include <QDomDocument>
#include <QString>

namespace sk {

// Raised for text that is not well-formed XML.
class EXmlParseError : public trv::Exception
{
public:
    using trv::Exception::Exception;
};

// Parses Text as an XML document; raises EXmlParseError with the parser's
// message, line and column.
QDomDocument ParseXmlText(const QString& Text);
QDomDocument ParseXmlBytes(const QByteArray& Utf8);

} // namespace sk
