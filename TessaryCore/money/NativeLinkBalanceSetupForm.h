#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/money/LinkClient.h"
#include "TessaryCore/money/LinkBalanceStore.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// The balance set-up sheet's form: whole dollars typed for the amount to add (or the limit), the
// per-purchase limit of a first set-up, the body they make in cents, the footnote, and the request
// for the set-up link, which is handed on only as https on the Link web app's "/balance/setup".
// Main thread only.
class NativeLinkBalanceSetupForm : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr qint64 highestLimit = 50000; // cents
    static constexpr const char* failureText = "Couldn’t open Link. Please try again.";

    // `token` reads the session token whenever it is needed; `onOpen` takes the checked address.
    NativeLinkBalanceSetupForm(NativeLinkBalanceSetupMode mode, NativeLinkBalance snapshot, LinkClient& client,
                               std::function<std::optional<QString>()> token, std::function<void(const QUrl&)> onOpen,
                               QObject* parent = nullptr);

    NativeLinkBalanceSetupMode mode() const { return mode_; }
    const NativeLinkBalance& snapshot() const { return snapshot_; }
    const QString& target() const { return target_; }
    const QString& limit() const { return limit_; }
    bool busy() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }

    void setTarget(const QString& target);
    void setLimit(const QString& limit);
    // The limit sheet opens on the current per-purchase limit in whole dollars ("25" without one).
    void prefill();

    // Whole dollars as cents: ASCII digits only, 1 to 92233720368547758; else none.
    static std::optional<qint64> cents(QStringView text);
    // The limit, or the balance to ask for: the available dollar balance plus the amount, raised
    // to a whole dollar.
    std::optional<qint64> desiredAmount() const;
    // The current balance in cents: 0 without a balance, none when it is not in dollars or unknown.
    std::optional<qint64> currentBalance() const;
    QString note() const;
    bool continueDisabled() const;
    // Why the per-purchase limit typed (the limit field of a first set-up, the amount of the limit
    // sheet) keeps "Continue in Link" disabled; none while it is taken.
    std::optional<QString> limitProblem() const;
    static constexpr const char* limitTooHighText = "The limit can be at most $500 per purchase.";
    static constexpr const char* limitNotDollarsText = "Enter the limit in whole dollars, at least $1.";
    // The sheet's notice when the balance exists but its available amount is not known.
    bool balanceUnavailable() const;
    // What "Continue in Link" sends; none when nothing may be sent.
    std::optional<NativeLinkBalanceSetup> body() const;

    QCoro::Task<> submit();

private:
    NativeLinkBalanceSetupMode mode_;
    NativeLinkBalance snapshot_;
    LinkClient& client_;
    std::function<std::optional<QString>()> token_;
    std::function<void(const QUrl&)> onOpen_;
    QString target_;
    QString limit_ = QStringLiteral("25");
    StoreRead read_{this};
};

} // namespace tessary
