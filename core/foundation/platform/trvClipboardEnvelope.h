#pragma once

#include <QString>

namespace trv {

// Typed text on the system clipboard: "$ENVELOPE:<type>:<content>", so that
// a paste command can tell whether the clipboard holds what it understands.
// The type name must not hold a colon. Main thread only.
class TClipboardEnvelope
{
public:
    TClipboardEnvelope() = delete;

    // True when the clipboard holds an envelope of exactly this type; never
    // fails on foreign content.
    static bool Contains(const QString& TypeName);
    // The content of the envelope of this type on the clipboard. Exception
    // "Clipboard does not contain correct format" without text or for another
    // type, "Data not in required format" for text that is no envelope.
    static QString GetText(const QString& TypeName);
    static void SetText(const QString& TypeName, const QString& Text);

    static QString FormatEenvelope(const QString& TypeName, const QString& Text);
    static bool HasEnvelope(const QString& Text);
    // Exception "Data not in required format" for text that is no envelope.
    static void ParseEnvelope(const QString& Text, QString& TypeName, QString& Content);
    static QString GetEnvelopeTypeName(const QString& Text);
    static QString GetEnvelopeText(const QString& Text);
};

} // namespace trv
