/*
 * Packs a type name and a text into one prefixed string and takes it apart again, on plain strings
 * or on the system clipboard. ParseEnvelope does the splitting for all the readers, and
 * ClipboardText is the way to the clipboard for Contains and GetText. For clipboard text of
 * another kind Contains answers false, where GetText throws.
 */
#include "trvClipboardEnvelope.h"

#include "trvSysUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace trv {

namespace {

const QString kPrefix = QStringLiteral("$ENVELOPE:");

// The clipboard's text, or nothing when it holds no text.
std::optional<QString> ClipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace

QString TClipboardEnvelope::FormatEenvelope(const QString& TypeName, const QString& Text)
{
    return kPrefix + TypeName + QLatin1Char(':') + Text;
}

bool TClipboardEnvelope::HasEnvelope(const QString& Text)
{
    return Text.startsWith(kPrefix);
}

void TClipboardEnvelope::ParseEnvelope(const QString& Text, QString& TypeName, QString& Content)
{
    if (!HasEnvelope(Text))
        throw Exception(QStringLiteral("Data not in required format"));
    TypeName.clear();
    Content.clear();
    const qsizetype start = kPrefix.size();
    // The first colon after the prefix ends the type name, and later ones belong to the content:
    // in "$ENVELOPE:Layer:a:b" the search starts at 10 and finds 15, which gives "Layer" and
    // "a:b".
    const qsizetype colon = Text.indexOf(QLatin1Char(':'), start);
    // Without a second colon the whole rest is the type name and the content stays empty; this is
    // no error.
    if (colon < 0) {
        TypeName = Text.mid(start);
        return;
    }
    TypeName = Text.mid(start, colon - start);
    Content = Text.mid(colon + 1);
}

QString TClipboardEnvelope::GetEnvelopeTypeName(const QString& Text)
{
    QString typeName, content;
    ParseEnvelope(Text, typeName, content);
    return typeName;
}

QString TClipboardEnvelope::GetEnvelopeText(const QString& Text)
{
    QString typeName, content;
    ParseEnvelope(Text, typeName, content);
    return content;
}

bool TClipboardEnvelope::Contains(const QString& TypeName)
{
    const std::optional<QString> text = ClipboardText();
    // The prefix is checked first because GetEnvelopeTypeName throws on text without it.
    if (!text || !HasEnvelope(*text))
        return false;
    return GetEnvelopeTypeName(*text) == TypeName;
}

QString TClipboardEnvelope::GetText(const QString& TypeName)
{
    const std::optional<QString> text = ClipboardText();
    if (!text)
        throw Exception(QStringLiteral("Clipboard does not contain correct format"));
    QString typeName, content;
    ParseEnvelope(*text, typeName, content);
    if (typeName != TypeName)
        throw Exception(QStringLiteral("Clipboard does not contain correct format"));
    return content;
}

void TClipboardEnvelope::SetText(const QString& TypeName, const QString& Text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(FormatEenvelope(TypeName, Text));
}

} // namespace trv
