#pragma once

#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace tessary {

// The signed-in context a paired watch would receive: {"signedOut": "true"}, or the token, the
// user id (upper case), the production base URL and the assistant's name once onboarding is done
// and both a token and a user exist.
std::map<QString, QString> watchCompanionContext(bool hasCompletedOnboarding, const std::optional<QString>& token,
                                                 const std::optional<QUuid>& userID, const QString& baseURL,
                                                 const QString& assistantName);

// The watch bridge. No watch pairs with this desktop: sessions are never supported, so an update
// builds nothing and sends nothing, and the session token goes nowhere.
class WatchCompanionBridge {
public:
    static bool isSupported() { return false; }

    template <typename State>
    void update(const State&)
    {
        if (!isSupported())
            return;
    }

    const std::map<QString, QString>& context() const { return context_; }

private:
    std::map<QString, QString> context_;
};

} // namespace tessary
