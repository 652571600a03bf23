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
    // The share program reads the session the application publishes for it under this group.
    info.insert(QStringLiteral("QuibbWidgetKeychainGroup"), QStringLiteral("com.tessaryhq.quibb.shared"));
    return AppBundle{info};
}

} // namespace tessary
