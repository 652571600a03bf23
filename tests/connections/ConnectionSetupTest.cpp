// Where a set-up link from the chat lands, and the connection state refreshed while it shows.
#include "Tessary/features/connections/ConnectionScreens.h"
#include "Tessary/features/connections/NativeConnectionSetup.h"
#include "Tessary/features/connections/ui/NativeConnectionSetupView.h"

#include "tests/app/features/AppStateForTests.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tessary;
using Kind = NativeConnectionSetupRoute::Kind;

// The route is worked out from the link alone, so a plain TEST is enough and no server runs. Ids
// are matched with their case: "sms" finds its screen, while "SMS" gives Kind::none just like an
// id that stands for nothing.
TEST(NativeConnectionSetupRoute, TheLinksIdChoosesTheScreen)
{
    const auto route = [](const char* id, AppEnvironment environment = AppEnvironment::production) {
        return NativeConnectionSetupRoute::of(NativeSetupLink{QString::fromLatin1(id), environment});
    };
    EXPECT_EQ(route("sms").kind, Kind::sms);
    EXPECT_EQ(route("email").kind, Kind::mailbox);
    EXPECT_EQ(route("quibb-calendar", AppEnvironment::staging).kind, Kind::mailbox);
    const auto google = route("google");
    // The service is dereferenced next, so the kind is asserted: a mismatch ends the test before
    // that access.
    ASSERT_EQ(google.kind, Kind::service);
    EXPECT_EQ(google.service->id, ConnectionService::google().front().id);
    const auto monday = route("monday");
    ASSERT_EQ(monday.kind, Kind::service);
    EXPECT_EQ(monday.service->id, QStringLiteral("monday"));
    EXPECT_EQ(route("SMS").kind, Kind::none);
    EXPECT_EQ(route("nothing-like-it").kind, Kind::none);
}

namespace {

class ConnectionSetup : public test::ConnectionsFixture { };

// The text doubles as the object name, so a test can tell from the page's objectName() which
// factory built it. The parent owns the label.
QWidget* labelled(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(text));
    return label;
}

} // namespace

TEST_F(ConnectionSetup, ShowsItsScreenAndRefreshesForEachSession)
{
    test::AppStateForTests state(token);
    // The third factory writes here through its reference capture, which shows the service a link
    // was resolved to.
    QString built;
    NativeConnectionSetupView::Pages pages{[](QWidget* parent) { return labelled("sms", parent); },
                                           [](QWidget* parent) { return labelled("mailbox", parent); },
                                           [&](const ConnectionService& service, QWidget* parent) {
                                               built = service.id;
                                               return labelled("connection", parent);
                                           }};
    for (const char* id : {"sms", "email", "quibb-calendar"}) {
        const std::unique_ptr<NativeConnectionSetupView> view(
            ConnectionScreens::setup(NativeSetupLink{QString::fromLatin1(id)}, state.get(), *store, pages));
        ASSERT_TRUE(view->page());
        EXPECT_EQ(view->page()->objectName(),
                  QString::fromLatin1(id) == u"sms" ? QStringLiteral("sms") : QStringLiteral("mailbox"))
            << id;
    }

    const std::unique_ptr<NativeConnectionSetupView> googleView(
        ConnectionScreens::setup(NativeSetupLink{QStringLiteral("google")}, state.get(), *store, pages));
    NativeConnectionSetupView& google = *googleView;
    // Checked before show(), so the page is already built during setup. The link id "google" names
    // no single service; it resolves to the first Google one, "gmail".
    EXPECT_EQ(built, QStringLiteral("gmail"));
    google.show();
    // Showing the view starts the refresh, but the request reaches the server later, so the test
    // waits for it before calling first().
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("GET", "/api/v1/connections/summary").isEmpty(); }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/connections/summary").first().header("Authorization"),
              "Bearer " + token.toUtf8());
    EXPECT_EQ(google.refreshes(), 1);

    // Another account signs in while it shows: the store refreshes under the new session.
    const QString other = server->accounts().signIn(QStringLiteral("+15550178"));
    state->setToken(other);
    // The request of the first session stays in the record, so the newest one is compared. The
    // isEmpty() guard keeps last() off an empty list.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto summaries = requestsTo("GET", "/api/v1/connections/summary");
        return !summaries.isEmpty() && summaries.last().header("Authorization") == "Bearer " + other.toUtf8();
    }));
    // One refresh came from show() and one from the new token.
    EXPECT_EQ(google.refreshes(), 2);
    EXPECT_EQ(store->accountToken(), other);

    // A link no parser makes shows nothing, yet still refreshes.
    const std::unique_ptr<NativeConnectionSetupView> emptyView(
        ConnectionScreens::setup(NativeSetupLink{QStringLiteral("unknown")}, state.get(), *store, pages));
    NativeConnectionSetupView& empty = *emptyView;
    EXPECT_FALSE(empty.page());
    empty.show();
    // Read straight after show() with no waiting: the count rises when a refresh starts, not when
    // it is answered.
    EXPECT_EQ(empty.refreshes(), 1);
}
