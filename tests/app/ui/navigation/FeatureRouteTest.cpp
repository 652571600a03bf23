#include "Tessary/ui/navigation/FeatureRoute.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessary;
using S = FeatureScreen;

TEST(FeatureRoute, EveryIdOfTheTableReachesItsScreen)
{
    const std::pair<const char*, S> rows[] = {
        {"files", S::files}, {"passwords", S::vault}, {"quickbooks", S::quickBooks}, {"browser", S::personalBrowser},
        {"calls", S::calls}, {"sms", S::sms}, {"quibb-calendar", S::quibbCalendar}, {"email", S::email},
        {"health", S::healthReader}, {"contacts", S::contacts}, {"google-contacts", S::contacts},
        {"iphone-contacts", S::contacts}, {"drive", S::drive}, {"docs", S::docs}, {"sheets", S::sheets},
        {"slides", S::slides}, {"gmail", S::gmail}, {"calendar", S::calendar}, {"scheduled", S::scheduled},
        {"tasks", S::googleTasks}, {"outlook", S::outlook}, {"wallet", S::wallet}, {"money", S::wallet},
        {"natural", S::natural}, {"trips", S::trips}, {"github", S::github}, {"linear", S::linear},
        {"monday", S::monday}, {"notion", S::notion}, {"todoist", S::todoist}, {"granola", S::granola},
        {"settings", S::settings}, {"invites", S::invites},
    };
    for (const auto& [id, screen] : rows)
        EXPECT_EQ(FeatureRoute::decide(QString::fromLatin1(id), true).screen, screen) << id;
}

TEST(FeatureRoute, WhatEachScreenIsGiven)
{
    const auto calls = FeatureRoute::decide("calls", true);
    EXPECT_TRUE(calls.startLive && calls.ask);
    EXPECT_FALSE(FeatureRoute::decide("passwords", true).ask);
    EXPECT_FALSE(FeatureRoute::decide("settings", true).ask);
    EXPECT_TRUE(FeatureRoute::decide("quibb-calendar", true).keyedByToken);
    EXPECT_EQ(FeatureRoute::decide("wallet", true), FeatureRoute::decide("money", true));
    EXPECT_TRUE(FeatureRoute::decide("wallet", true).api);
    EXPECT_TRUE(FeatureRoute::decide("todoist", true).api);
    EXPECT_FALSE(FeatureRoute::decide("scheduled", true).allChats);

    EXPECT_EQ(FeatureRoute::decide("contacts", true).initialSource, std::nullopt);
    EXPECT_EQ(FeatureRoute::decide("google-contacts", true).initialSource, NativeContactSource::google);
    EXPECT_EQ(FeatureRoute::decide("iphone-contacts", true).initialSource, NativeContactSource::iphone);
    EXPECT_TRUE(FeatureRoute::decide("docs", true).googleManage);
    EXPECT_TRUE(FeatureRoute::decide("contacts", true).contactManage);
}

TEST(FeatureRoute, SessionRowsAreEmptyWhenSignedOutAndOtherIdsFallBackToTheCatalogue)
{
    for (const char* id : {"health", "contacts", "iphone-contacts", "drive", "slides"})
        EXPECT_EQ(FeatureRoute::decide(QString::fromLatin1(id), false).screen, S::empty) << id;
    EXPECT_EQ(FeatureRoute::decide("gmail", false).screen, S::gmail);

    const auto capital = FeatureRoute::decide("Gmail", true);
    EXPECT_EQ(capital.screen, S::connectionDetail);
    EXPECT_EQ(capital.connectorID, QStringLiteral("Gmail"));
}

TEST(FeatureDestinationState, SheetsAndRefreshCounters)
{
    FeatureDestinationState docs("docs");
    docs.manageGoogle();
    EXPECT_EQ(docs.googleService(), QStringLiteral("docs"));
    docs.dismissGoogleSheet();
    EXPECT_FALSE(docs.googleService());
    EXPECT_EQ(docs.googleRefresh(), 1);

    FeatureDestinationState gmail("gmail");
    gmail.manageGoogle();
    EXPECT_FALSE(gmail.googleService());

    FeatureDestinationState contacts("iphone-contacts");
    contacts.manageContacts(NativeContactSource::iphone);
    EXPECT_EQ(contacts.manageSource(), NativeContactSource::iphone);
    contacts.dismissContactSheet();
    EXPECT_EQ(contacts.contactRefresh(), 1);
    EXPECT_FALSE(contacts.manageSource());
}

TEST(NativeFeatureDestinationView, ShowsRegisteredScreensAndSaysWhenOneIsMissing)
{
    std::optional<QString> token = QStringLiteral("tok");
    QList<QUrl> opened;
    NativeFeatureDestinationView missing("gmail", [&] { return token; }, [&](const QUrl& u) { opened << u; });
    EXPECT_FALSE(missing.screenAvailable());
    auto* notice = missing.content()->findChild<QLabel*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("This screen isn't available yet."));

    FeatureScreenContext seen;
    FeatureScreens::add(S::calls, [&](const FeatureScreenContext& c, QWidget* parent) {
        seen = c;
        return new QWidget(parent);
    });
    NativeFeatureDestinationView calls("calls", [&] { return token; }, [&](const QUrl& u) { opened << u; });
    EXPECT_TRUE(calls.screenAvailable());
    ASSERT_TRUE(seen.onStartLive);
    seen.onStartLive();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("tessaryhq://chat/voice")});
    FeatureScreens::remove(S::calls);

    // Ids with nothing to show get a blank page, which still lets the launch screen go.
    const auto blank = [](const NativeFeatureDestinationView& view) {
        return !view.screenAvailable() && view.content()->findChild<QLabel*>()->text().isEmpty();
    };
    NativeFeatureDestinationView unknown("no-such-app", [&] { return token; }, {});
    EXPECT_TRUE(blank(unknown));

    token.reset();
    NativeFeatureDestinationView health("health", [&] { return token; }, {});
    EXPECT_TRUE(blank(health));
}
