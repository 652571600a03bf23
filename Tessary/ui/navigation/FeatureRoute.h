#pragma once

#include "TessaryCore/contacts/NativeContactSource.h"

#include <QString>

#include <optional>

namespace tessary {

// The screen a feature id opens.
enum class FeatureScreen {
    files,
    vault,
    quickBooks,
    personalBrowser,
    calls,
    sms,
    quibbCalendar,
    email,
    healthReader,
    contacts,
    drive,
    docs,
    sheets,
    slides,
    gmail,
    calendar,
    scheduled,
    googleTasks,
    outlook,
    wallet,
    natural,
    trips,
    github,
    linear,
    monday,
    notion,
    todoist,
    granola,
    settings,
    invites,
    connectionDetail, // any other id: the connector's connection page, when the catalogue knows it
    empty,
    // Opened from other screens, never by an id: the assistant's e-mail and calendar settings, and a
    // contact's page (the context's id is the contact's, its route's initialSource the source).
    emailSettings,
    contactDetail,
};

// What the router builds for an id: the screen and what it hands to it.
struct FeatureRoute {
    FeatureScreen screen = FeatureScreen::empty;
    bool ask = false; // the hand-back-to-chat closure
    bool startLive = false; // the start-live-voice closure
    bool token = false; // the session token
    bool api = false; // the shared API client
    bool contactManage = false; // the contact management closure and refresh counter
    bool googleManage = false; // the Google manage closure and refresh counter
    bool keyedByToken = false; // rebuilt with fresh state when the session token changes
    bool allChats = false; // scheduled tasks across all chats
    std::optional<NativeContactSource> initialSource;
    QString connectorID; // for connectionDetail: the id looked up in the catalogue

    // Exact, case-sensitive match on the id; rows that need a session show nothing without one.
    static FeatureRoute decide(const QString& id, bool hasToken);

    friend bool operator==(const FeatureRoute&, const FeatureRoute&) = default;
};

} // namespace tessary
