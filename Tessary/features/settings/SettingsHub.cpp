/*
 * Supplies the settings hub's version line and legal links, and carries out its delayed sign-out.
 */
#include "Tessary/features/settings/SettingsHub.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/Analytics.h"

namespace tessary::SettingsHub {

QString bundleText(const AppBundle& bundle, const char* key)
{
    if (!bundle.infoDictionary)
        return QStringLiteral("—");
    const QVariant value = bundle.infoDictionary->value(QString::fromLatin1(key));
    // Only a value stored as a string counts: a number 45 gives the dash, not "45".
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("—");
}

QString versionText(const AppBundle& bundle)
{
    // Both values go into one arg() call, so a percent sign inside the first cannot be taken for
    // the second placeholder.
    return QStringLiteral("Version %1 (%2)")
        .arg(bundleText(bundle, "CFBundleShortVersionString"), bundleText(bundle, "CFBundleVersion"));
}

QUrl website()
{
    return QUrl(QStringLiteral("https://tessary.app"));
}

QUrl termsURL()
{
    return QUrl(website().toString() + QStringLiteral("/terms"));
}

QUrl privacyURL()
{
    return QUrl(website().toString() + QStringLiteral("/privacy"));
}

void signOut(QPointer<AppState> appState, Clock& clock)
{
    Analytics::capture(AnalyticsEventName::sign_out_tapped,
                       {{AnalyticsPropertyKey::screen, AnalyticsValue::fromString(QStringLiteral("settings"))}});
    // The task is not awaited: signOut() returns at the first suspension and the coroutine
    // finishes by itself, so the clock must outlive the wait.
    signOutAfterWait(std::move(appState), clock);
}

QCoro::Task<> signOutAfterWait(QPointer<AppState> appState, Clock& clock)
{
    try {
        co_await clock.sleep(signOutDelay);
    } catch (...) {
        // A wait that fails counts as a finished one.
    }
    // Checked after the wait, since the app state may have been destroyed meanwhile.
    if (appState)
        appState->signOut();
}

} // namespace tessary::SettingsHub
