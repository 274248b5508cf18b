#pragma once

// A system library loaded when the program first needs it rather than at
// start-up, for libraries that bring a large chain of their own (the web
// transfer and the projection libraries): the start stays quick and small,
// and a program that never uses them never pays for them.

#include "trvSysUtils.h"

#include <QByteArray>
#include <QString>

namespace trv {

class TSharedLibrary
{
public:
    // Loads FileName, the name the loader knows the library by (its shared-
    // object name, e.g. "libcurl.so.4"). What names the library in errors
    // ("web transfer"). Raises Exception with the loader's reason.
    TSharedLibrary(const QString& What, const char* FileName);
    // Never unloaded: threads may still be inside it when static objects go.
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Sets Function to the library's entry point Name; raises Exception when
    // the library lacks it.
    template <typename F> void Bind(F& Function, const char* Name) const
    {
        Function = reinterpret_cast<F>(Symbol(Name));
    }

private:
    void* Symbol(const char* Name) const;

    QString FWhat;
    QByteArray FFileName;
    void* FHandle = nullptr;
};

} // namespace trv
