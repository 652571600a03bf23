#pragma once

#include <QPointer>

class QWidget;

namespace tessary {

class AppState;
class InvitesAPI;
class InvitesView;

// "Invites": the screen makes the store, reads the first time the page shows, again on "Try again"
// and for another session, and hands the widget the store it draws.
InvitesView* makeInvitesScreen(QPointer<AppState> appState, InvitesAPI* api, QWidget* parent = nullptr);

} // namespace tessary
