#include "TessaryCore/base/AppBundle.h"

#ifndef TESSARY_VERSION
#define TESSARY_VERSION ""
#endif
#ifndef TESSARY_BUILD
#define TESSARY_BUILD ""
#endif

namespace tessary {

AppBundle AppBundle::main()
{
    QVariantMap info;
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(TESSARY_VERSION));
    info.insert(QStringLiteral("CFBundleVersion"), QStringLiteral(TESSARY_BUILD));
    return AppBundle{info};
}

} // namespace tessary
