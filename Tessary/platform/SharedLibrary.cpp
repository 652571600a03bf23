#include "Tessary/platform/SharedLibrary.h"

#include <QDebug>

#include <dlfcn.h>

namespace tessary::SharedLibrary {

void* open(const char* soname)
{
    // Its own names stay inside it: nothing loaded later binds to them by accident.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        qWarning().noquote() << QStringLiteral("[Libraries] %1 could not be loaded: %2")
                                    .arg(QString::fromUtf8(soname), QString::fromUtf8(dlerror()));
    return library;
}

void* symbol(void* library, const char* name)
{
    dlerror();
    void* address = dlsym(library, name);
    if (!address)
        qWarning().noquote() << QStringLiteral("[Libraries] %1 is missing: %2")
                                    .arg(QString::fromUtf8(name), QString::fromUtf8(dlerror()));
    return address;
}

} // namespace tessary::SharedLibrary
