#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace trv {

// A text of the form key=value;key=value as a dictionary. Keys are compared
// with regard to case; neither keys nor values are trimmed.
class TSemicolonValueReader : public QHash<QString, QString>
{
public:
    // Exception "Duplicates not allowed" when a key is given twice. A part
    // without "=" is a key with an empty value; empty parts are skipped.
    explicit TSemicolonValueReader(const QString& Data);

    // True when every key is present (true for none).
    bool ContainsKeys(const QStringList& Keys) const;
};

} // namespace trv
