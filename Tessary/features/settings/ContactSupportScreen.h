#pragma once

#include "TessaryCore/base/Clock.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class QWidget;

namespace tessary {

class AppState;
class ContactSupportView;
class FAQPageView;

// The FAQ page: the screen makes its store and loads the FAQ into each page of the engine the widget
// makes, the first and every one after "Try again".
FAQPageView* makeFAQPage(QUrl address, Clock& clock = Clock::system(), QWidget* parent = nullptr);

// "FAQ & Support": the FAQ page, and "Email support" written with this installation's diagnostics
// for the signed-in user.
ContactSupportView* makeContactSupportScreen(QPointer<AppState> appState, QString supportEmail, QUrl faqURL,
                                             Clock& clock = Clock::system(), QWidget* parent = nullptr);

} // namespace tessary
