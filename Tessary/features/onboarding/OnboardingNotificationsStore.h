#pragma once

#include <QObject>

#include <memory>

namespace tessary {

struct AccountScreenServices;

// The last onboarding step: offer notifications, then finish signing in whatever the answer. Main thread.
class OnboardingNotificationsStore : public QObject {
    Q_OBJECT
public:
    explicit OnboardingNotificationsStore(AccountScreenServices services, QObject* parent = nullptr);
    ~OnboardingNotificationsStore() override;

    static QString title() { return QString::fromUtf8("You don\u2019t have to wait here."); }
    static QString subtitle()
    {
        return QStringLiteral("Get notified when Quibb replies, even after you close the app.");
    }
    static QString sampleBody() { return QString::fromUtf8("I finished looking into it. Here\u2019s what I found."); }

    // "Enable Notifications": asks, records the answer, registers for push after consent, then finishes.
    void enableNotifications();
    // "Not now": finishes without asking.
    void notNow();

private:
    void finish();

    // Held apart: the widgets that draw the store see no state.
    std::unique_ptr<AccountScreenServices> services_;
};

// The flow's own step: a flow that comes on screen with a session already stored (a new flow after the
// access check, or a relaunch in the middle) resumes at the notification step or completes sign-in.
struct OnboardingResume {
    enum class Outcome { nothing, notificationStep, completed };
    static Outcome run(const AccountScreenServices& services);
};

} // namespace tessary
