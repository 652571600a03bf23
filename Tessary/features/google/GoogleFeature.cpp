/*
 * Registers the feature's screens with the router and builds them on demand. install() stores a
 * factory for each screen; when one runs, it gathers the shared API clients, the app state found
 * from its parent and the callbacks of the context. The Gmail, Tasks, Calendar and Outlook
 * builders pass gated() a function for their first page, which gets the token and connection that
 * the gate supplies. The pages behind one gate share a single MiniAppSession, owned by that gate.
 * The assistant's calendar and the file libraries are built without gated().
 */
#include "Tessary/features/google/GoogleFeature.h"

#include "Tessary/api/AssistantCalendarAPI.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/GoogleCommunicationAPI.h"
#include "Tessary/api/GoogleFilesAPI.h"
#include "Tessary/features/google/GoogleFileScreens.h"
#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/api/OutlookAPI.h"
#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarView.h"
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"
#include "Tessary/features/google/ui/AgendaViews.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "Tessary/features/google/ui/GmailViews.h"
#include "Tessary/features/google/ui/GoogleTasksViews.h"
#include "Tessary/state/FollowSession.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QPointer>

namespace tessary::GoogleFeature {

namespace {

// The hand-off and the assistant's name as the screens behind one gate draw them, following the
// app's session and the name the user gives the assistant.
MiniAppSession* newSession(const Services& services)
{
    // Calling an empty std::function throws, so a missing token source is tested first and gives a
    // session without a token.
    auto* session = new MiniAppSession(services.tokens ? services.tokens() : std::nullopt, services.onAsk);
    followAppState(services.appState, session);
    return session;
}

// The first page behind a gate, for the session token and the connection the gate found.
using FirstPage =
    std::function<MiniAppPage*(MiniAppSession& session, const QString& token, const ServiceConnection& connection)>;

// The gate over one screen; a new session checks the connection again. The gate keeps the session,
// which outlives the pages it holds.
QWidget* gated(const Services& services, GoogleConnectionTarget target, FirstPage first, QWidget* parent)
{
    // Made before the gate, because the content function handed to the gate's constructor captures
    // this pointer.
    MiniAppSession* session = newSession(services);
    auto content = [session, first = std::move(first)](const QString& token, const ServiceConnection& connection,
                                                       QWidget* holder) {
        // The first page takes the session by reference, so the session has to live as long as the
        // page stack built here.
        return new MiniAppPageStack(first(*session, token, connection), holder);
    };
    // The client is dereferenced here, so `services.connections` must be set before any gated
    // screen is built.
    auto* screen = new GoogleGateScreen(*services.connections, services.tokens, std::move(target));
    auto* gate = new GoogleConnectionGateView(screen, std::move(content), services.manageConnections, parent);
    // Only now is there a gate to own the session; without this parent nothing here would delete
    // it.
    session->setParent(gate);
    // A change of account goes through the same refresh() as the first check below.
    followAccount(services.appState, gate, [gate] { gate->refresh(); });
    gate->refresh();
    return gate;
}

QDateTime now()
{
    // Kept as a function so that the agenda builders can pass it on as a clock as well as call it
    // for a single moment in local time.
    return QDateTime::currentDateTime();
}

// The assistant's own calendar: no Google gate, it reads the "agentmail" connection itself. Its set-up
// card opens the assistant's e-mail and calendar settings, which the mailbox feature registers.
QWidget* quibbCalendar(Services services, QWidget* parent)
{
    // Read once, at build time. No token source and a source without a token both end as an empty
    // string, and the settings screen below is opened with this copy.
    const QString token = services.tokens ? services.tokens().value_or(QString()) : QString();
    auto emailSettings = [onAsk = services.onAsk, token](QWidget* holder) -> QWidget* {
        // Looked up when the settings are opened, not when the calendar is built, so the order in
        // which the two features register doesn't matter. With no factory registered the caller
        // gets a null widget.
        const FeatureScreens::Factory* factory = FeatureScreens::find(FeatureScreen::emailSettings);
        if (!factory)
            return nullptr;
        // Only the token and the ask callback are filled in; the other fields of the context keep
        // their defaults.
        FeatureScreenContext context;
        context.token = token;
        context.onAsk = onAsk;
        return (*factory)(context, holder);
    };
    auto* screen = new QuibbCalendarScreen({&AssistantCalendarAPI::shared(), services.connections, services.appState,
                                            services.tokens, services.onAsk, emailSettings, nullptr, DeviceCalendar{}});
    return new NativeQuibbCalendarView(screen, parent);
}

} // namespace

QWidget* gmail(Services services, QWidget* parent)
{
    // Captures the client pointer and a copy of the token source, not `services`, because the gate
    // may run this after the builder has returned.
    auto first = [google = services.google, tokens = services.tokens](MiniAppSession& session, const QString& token,
                                                                      const ServiceConnection& connection) {
        // A connection without an e-mail address still opens the inbox, with an empty string in
        // its place.
        auto* screen = new GmailInboxScreen(*google, token, connection.email.value_or(QString()), tokens);
        return new GmailInboxView(screen, session);
    };
    return gated(services, GoogleConnectionTarget::gmail(), std::move(first), parent);
}

QWidget* tasks(Services services, QWidget* parent)
{
    auto first = [google = services.google, tokens = services.tokens](MiniAppSession& session, const QString& token,
                                                                      const ServiceConnection&) {
        // The connection is left unnamed above: the task lists need the token and the token
        // source, not the account's address.
        return new GoogleTaskListsView(new TaskListsScreen(*google, token, tokens), session);
    };
    return gated(services, GoogleConnectionTarget::tasks(), std::move(first), parent);
}

QWidget* calendar(Services services, QWidget* parent)
{
    auto first = [google = services.google, tokens = services.tokens](MiniAppSession& session, const QString& token,
                                                                      const ServiceConnection& connection) {
        // The call now() gives the screen one fixed moment, while the view on the next line gets
        // the function itself and can ask for the time again.
        auto* screen = new CalendarAgendaScreen(*google, token, tokens, now(), DeviceCalendar{});
        return new CalendarAgendaView(screen, DeviceCalendar{}, now, session, connection.email.value_or(QString()));
    };
    return gated(services, GoogleConnectionTarget::calendar(), std::move(first), parent);
}

QWidget* outlook(Services services, QWidget* parent)
{
    auto first = [client = services.outlook, tokens = services.tokens](MiniAppSession& session, const QString& token,
                                                                       const ServiceConnection& connection) {
        auto* screen = new OutlookAgendaScreen(*client, token, tokens, now(), DeviceCalendar{});
        // Outlook passes on `connection.account`, where Gmail and Google Calendar use
        // `connection.email`; a missing account becomes an empty string.
        return new OutlookAgendaView(screen, connection.account.value_or(QString()), DeviceCalendar{}, now, session);
    };
    return gated(services, GoogleConnectionTarget::outlook(), std::move(first), parent);
}

// Google Drive, Docs, Sheets and Slides.
void installFiles()
{
    const std::pair<FeatureScreen, NativeGoogleFileKind> libraries[] = {
        {FeatureScreen::drive, NativeGoogleFileKind::drive},
        {FeatureScreen::docs, NativeGoogleFileKind::docs},
        {FeatureScreen::sheets, NativeGoogleFileKind::sheets},
        {FeatureScreen::slides, NativeGoogleFileKind::slides}};
    for (const auto& [screen, kind] : libraries) {
        // `kind` is captured by value because the factory outlives this loop and its local array.
        FeatureScreens::add(screen, [kind](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
            // Filled by position, so the entries have to follow the order of the members in
            // GoogleFilesContext. The app state is looked up anew from the parent each time the
            // factory runs.
            GoogleFilesContext files{&GoogleFilesAPI::shared(),
                                     &Clock::system(),
                                     context.token,
                                     context.onAsk,
                                     context.onGoogleManage,
                                     {},
                                     ScreenEnvironment::appStateOf(parent)};
            return makeGoogleFilesScreen(std::move(files), kind, context.externalRefresh, parent);
        });
    }
}

void install()
{
    using Build = QWidget* (*)(Services, QWidget*);
    // Plain function pointers suffice, as the builders share one signature and hold no state; a
    // further gated screen needs one more row here.
    const std::pair<FeatureScreen, Build> screens[] = {{FeatureScreen::gmail, &gmail},
                                                       {FeatureScreen::calendar, &calendar},
                                                       {FeatureScreen::outlook, &outlook},
                                                       {FeatureScreen::googleTasks, &tasks},
                                                       {FeatureScreen::quibbCalendar, &quibbCalendar}};
    for (const auto& [screen, build] : screens) {
        FeatureScreens::add(screen, [build](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
            // The token source below keeps this weak pointer, so once the AppState is destroyed it
            // answers with no token instead of reading a dead object.
            QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
            Services services{&ConnectionsAPI::shared(),
                              &GoogleCommunicationAPI::shared(),
                              &OutlookAPI::shared(),
                              state.data(),
                              [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
                              context.onAsk,
                              context.onGoogleManage};
            return build(std::move(services), parent);
        });
    }
    installFiles();
}

} // namespace tessary::GoogleFeature
