#pragma once

#include <QString>
#include <QStringList>

namespace trv {

class TStringListHelper
{
public:
    TStringListHelper() = delete;
    // Whether the list holds S; with IgnoreCase only A to Z fold.
    static bool Contains(const QStringList& List, const QString& S, bool IgnoreCase);
};

} // namespace trv
