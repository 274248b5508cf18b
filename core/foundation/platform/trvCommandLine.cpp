/*
 * Finds switches and the values after them in a list of parameters. The forms without a list pass
 * Params() to the ones with a list, and every lookup ends in the GetParamIndex that walks the
 * list, so its matching rule holds for all of them.
 */
#include "trvCommandLine.h"

#include "trvFormat.h"
#include "trvSysUtils.h"

#include <QCoreApplication>

namespace trv {

QStringList TCommandLine::Params()
{
    return QCoreApplication::arguments().mid(1);
}

int TCommandLine::GetParamIndex(const QString& Name)
{
    return GetParamIndex(Params(), Name);
}

int TCommandLine::GetParamIndex(const QStringList& Params, const QString& Name)
{
    // "in" and "-in" find the same switch; when it is given twice, the first one counts.
    const QString wanted = Name.startsWith(QLatin1Char('-')) ? Name : QLatin1Char('-') + Name;
    for (qsizetype i = 0; i < Params.size(); ++i)
        if (SameText(Params[i], wanted))
            return int(i + 1);
    return -1;
}

bool TCommandLine::HasParam(const QString& Name)
{
    return HasParam(Params(), Name);
}

bool TCommandLine::HasParam(const QStringList& Params, const QString& Name)
{
    return GetParamIndex(Params, Name) != -1;
}

QString TCommandLine::GetParam(const QString& Name)
{
    return GetParam(Params(), Name);
}

QString TCommandLine::GetParam(const QStringList& Params, const QString& Name)
{
    const int index = GetParamIndex(Params, Name);
    if (index == -1)
        throw Exception(Format("Param \"%s\" not found", Name));
    // The 1-based position of the switch is also the 0-based index of the parameter after it: for
    // "-in a.txt" it is 1, and Params[1] is "a.txt".
    return index < Params.size() ? Params[index] : QString();
}

QString TCommandLine::GetParam(const QString& Name, const QString& Default)
{
    return GetParam(Params(), Name, Default);
}

QString TCommandLine::GetParam(const QStringList& Params, const QString& Name, const QString& Default)
{
    const int index = GetParamIndex(Params, Name);
    // Default stands in only for a missing switch; a switch that comes last still gives an empty
    // string.
    if (index == -1)
        return Default;
    return index < Params.size() ? Params[index] : QString();
}

QString TCommandLine::GetFullString()
{
    return GetFullString(Params());
}

QString TCommandLine::GetFullString(const QStringList& Params)
{
    QStringList parts;
    for (const QString& param : Params)
        parts.append(param.contains(QLatin1Char(' ')) ? QLatin1Char('"') + param + QLatin1Char('"') : param);
    return parts.join(QLatin1Char(' '));
}

} // namespace trv
