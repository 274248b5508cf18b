#pragma once

#include <QString>
#include <QStringList>

namespace trv {

// Switches of the form "-name" on the program's command line, compared with
// the letters A to Z folded. Each lookup also has a form over a given list of
// parameters (the arguments after the program's name).
class TCommandLine
{
public:
    TCommandLine() = delete;

    // The program's parameters (without the program's name).
    static QStringList Params();

    // 1-based position of the switch, or -1; a missing "-" is added to Name.
    static int GetParamIndex(const QString& Name);
    static int GetParamIndex(const QStringList& Params, const QString& Name);
    static bool HasParam(const QString& Name);
    static bool HasParam(const QStringList& Params, const QString& Name);
    // The parameter after the switch (empty when the switch is last).
    // Exception "Param \"<Name>\" not found" when the switch is missing.
    static QString GetParam(const QString& Name);
    static QString GetParam(const QStringList& Params, const QString& Name);
    static QString GetParam(const QString& Name, const QString& Default);
    static QString GetParam(const QStringList& Params, const QString& Name, const QString& Default);
    // The parameters joined by blanks, each one holding a blank quoted.
    static QString GetFullString();
    static QString GetFullString(const QStringList& Params);
};

} // namespace trv
