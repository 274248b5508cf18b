#include "trvSharedLibrary.h"

#include <dlfcn.h>

namespace trv {

TSharedLibrary::TSharedLibrary(const QString& What, const char* FileName) : FWhat(What), FFileName(FileName)
{
    // Its own symbols stay out of the global scope, so a second copy of a
    // dependency loaded later cannot be bound to them by accident.
    FHandle = dlopen(FileName, RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        throw Exception(QStringLiteral("Cannot load the %1 library %2: %3")
                            .arg(FWhat, QLatin1String(FFileName), QString::fromLocal8Bit(dlerror())));
}

void* TSharedLibrary::Symbol(const char* Name) const
{
    void* Address = dlsym(FHandle, Name);
    if (!Address)
        throw Exception(QStringLiteral("The %1 library %2 lacks %3")
                            .arg(FWhat, QLatin1String(FFileName), QLatin1String(Name)));
    return Address;
}

} // namespace trv
