/*
 * Wraps Qt's DOM parser so that malformed input ends in an exception with its position, not in a
 * half-filled document.
 */
#include "skXml.h"

namespace sk {

namespace {

[[noreturn]] void RaiseParseError(const QString& Msg, int Line, int Column)
{
    // Msg goes in last, so a "%1" inside the parser's message is not taken for a placeholder.
    throw EXmlParseError(
        QStringLiteral("XML parse error at line %1, column %2: %3").arg(Line).arg(Column).arg(Msg));
}

} // namespace

QDomDocument ParseXmlText(const QString& Text)
{
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    if (!doc.setContent(Text, &msg, &line, &column))
        RaiseParseError(msg, line, column);
    return doc;
}

QDomDocument ParseXmlBytes(const QByteArray& Utf8)
{
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    if (!doc.setContent(Utf8, &msg, &line, &column))
        RaiseParseError(msg, line, column);
    return doc;
}

} // namespace sk
