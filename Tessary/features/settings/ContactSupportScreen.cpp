/*
 * Puts together the contact support screen: an FAQ page that loads its address into each web page
 * made for it, and a mail request that opens a prefilled message through the system.
 */
#include "Tessary/features/settings/ContactSupportScreen.h"

#include "Tessary/features/settings/ContactSupport.h"
#include "Tessary/features/settings/ui/ContactSupportView.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/platform/WebEnginePart.h"
#include "Tessary/state/AnalyticsScreenTracking.h"
#include "Tessary/state/AppState.h"

namespace tessary {

FAQPageView* makeFAQPage(QUrl address, Clock& clock, QWidget* parent)
{
    auto* view = new FAQPageView(new FAQPageStore(clock), address, parent);
    // Connected before open(), so a page made during that call still gets its address; a page made
    // later for a retry loads the same one.
    QObject::connect(view, &FAQPageView::pageMade, view, [address](WebPage* page) { page->load(address); });
    view->open();
    return view;
}

ContactSupportView* makeContactSupportScreen(QPointer<AppState> appState, QString supportEmail, QUrl faqURL,
                                             Clock& clock, QWidget* parent)
{
    auto* view = new ContactSupportView(makeFAQPage(faqURL, clock), faqURL, parent);
    new AnalyticsScreenTracking(view, appState, AnalyticsScreen::contactSupport);
    QObject::connect(view, &ContactSupportView::emailRequested, view,
                     [appState, supportEmail = std::move(supportEmail)] {
                         // The user is read at the moment of the request, not when the screen is
                         // built. If the app state is gone, the mail says "Unknown".
                         const std::optional<QUuid> user = appState ? appState->userID() : std::nullopt;
                         const ContactSupportDiagnostics diagnostics = ContactSupportDiagnostics::current(user);
                         // When no mail address can be formed, the request does nothing.
                         if (const auto url = ContactSupport::supportMailURL(supportEmail, diagnostics.text()))
                             URLOpener::open(*url);
                     });
    return view;
}

} // namespace tessary
