#include "TessaryCore/base/ProgramStart.h"

#include "TessaryCore/base/Sanitizers.h"

#include <QtGlobal>

#if defined(TESSARY_ADDRESS_SANITIZER)
// In a sanitized build: the browser engine (Chromium) frees some of its own objects through a base type of
// another size; that is its code, not ours, and would end the program on the first page it shows. This file
// is kept out of the core's batches, so that only the programs that call begin() link this.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace tessary::ProgramStart {

QStringList begin(int argc, char** argv)
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace tessary::ProgramStart
