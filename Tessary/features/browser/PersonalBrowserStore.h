#pragma once

#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/net/PersonalBrowserClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tessary {

// The personal browser page's state: the address typed, the account's shared browser as the
// backend last reported it, and the open in flight. A lookup and an open each carry their own
// identifier, so the latest open always clears `busy`, and neither applies a result after the
// account changed.
class PersonalBrowserStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr const char* openFailure = "Could not open your browser. Please try again.";
    static constexpr const char* navigationWarningText =
        "Your browser opened, but the website could not be loaded. Take control to try the address again.";

    PersonalBrowserStore(PersonalBrowserClient& client, TokenSource token, QObject* parent = nullptr);

    const QString& address() const { return address_; }
    void setAddress(const QString& address);
    const std::optional<QString>& existing() const { return existing_; }
    bool busy() const { return opening_.busy(); }
    const std::optional<QString>& error() const { return opening_.error(); }
    bool navigationWarning() const { return navigationWarning_; }
    // The browser whose live sheet shows.
    const std::optional<QString>& destination() const { return destination_; }
    bool canOpen() const;
    QString openTitle() const { return busy() ? QStringLiteral("Opening\u2026") : QStringLiteral("Open website"); }
    static QString footnote(const QString& assistantName);

    // Whether the hosting mini app shows now: a browser presented while hidden is not presented.
    std::function<bool()> presented;

    QCoro::Task<> open();
    // Runs when the screen appears and after each change of account.
    QCoro::Task<> loadExisting();
    void resetForAccount();
    void present(const QString& browserID);
    // The live sheet went away.
    void dismissDestination();

private:
    PersonalBrowserClient& client_;
    TokenSource token_;
    QString address_;
    std::optional<QString> existing_;
    std::optional<QString> destination_;
    bool navigationWarning_ = false;
    StoreRead lookup_{this};
    StoreRead opening_{this};
};

} // namespace tessary
