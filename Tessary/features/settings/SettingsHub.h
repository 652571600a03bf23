#pragma once

#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/base/Clock.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>

class QWidget;

namespace tessary {

class AppState;

// What the settings hub and the screens it opens reach outside themselves.
struct SettingsServices {
    QPointer<AppState> appState;
    Clock* clock = &Clock::system();
    AppBundle bundle = AppBundle::main();
    // The desktop-companion switch row; none (or a null row) leaves it out.
    std::function<QWidget*(QWidget* parent)> companionRow;
};

namespace SettingsHub {

inline constexpr std::chrono::milliseconds signOutDelay{350};

// A text value of the bundle's dictionary, or "—" when it has none.
QString bundleText(const AppBundle& bundle, const char* key);
// "Version 1.2 (45)", with "—" for a value the bundle doesn't have as text.
QString versionText(const AppBundle& bundle);
// The makers' web site, where the legal pages live.
QUrl website();
// The legal line's links, in order: terms, then privacy.
QUrl termsURL();
QUrl privacyURL();

// Records the tap while the session still exists, then signs out after the short wait, also when
// the hub is gone by then.
void signOut(QPointer<AppState> appState, Clock& clock);
QCoro::Task<> signOutAfterWait(QPointer<AppState> appState, Clock& clock);

} // namespace SettingsHub

} // namespace tessary
