/*
 * Fills the hash while constructing, one semicolon-separated part at a time, and throws at the
 * first repeated key.
 */
#include "trvSemicolonValueReader.h"

#include "trvSysUtils.h"

namespace trv {

TSemicolonValueReader::TSemicolonValueReader(const QString& Data)
{
    for (const QString& part : Data.split(QLatin1Char(';'))) {
        if (part.isEmpty())
            continue;
        // Only the first equals sign splits: a=b=c gives key a with value b=c.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        if (contains(key))
            throw Exception(QStringLiteral("Duplicates not allowed"));
        insert(key, value);
    }
}

bool TSemicolonValueReader::ContainsKeys(const QStringList& Keys) const
{
    for (const QString& key : Keys)
        if (!contains(key))
            return false;
    return true;
}

} // namespace trv
