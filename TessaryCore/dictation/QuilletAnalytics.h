#pragma once

#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/dictation/RoradedObservation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <deque>
#include <functional>
#include <optional>

namespace tessary {

// Dictation telemetry: observations of the bound account become analytics events, held (at most
// 16, oldest dropped) until a flush hands them to the transport. Main thread only.
class QuilletAnalytics {
public:
    static constexpr size_t pendingLimit = 16;

    // Takes a batch (oldest first); false when it cannot take one now, so the events stay.
    using Send = std::function<bool(const QJsonArray& events)>;

    struct Context {
        AppBundle bundle;
        bool production = true; // the application talks to the production service
    };

    explicit QuilletAnalytics(Send send) : QuilletAnalytics(std::move(send), Context{AppBundle::main(), true}) { }
    QuilletAnalytics(Send send, Context context);

    void record(const RoradedObservation& observation);
    void flush();
    // A new account drops the previous account's unsent events.
    void setAccount(const std::optional<QUuid>& account);
    // Drops every unsent event and accepts none until an account is set again.
    void forget();

    const std::optional<QUuid>& account() const { return accountID_; }
    size_t pendingCount() const { return pending_.size(); }

    // The event of one observation (public for tests of the wire shape).
    QJsonObject event(const RoradedObservation& observation);
    // A bundle version text when it is digits and dots only and shorter than 41, else "unknown".
    static QString sanitisedVersion(const QVariant& value);

private:
    const QJsonObject& context();

    Send send_;
    Context settings_;
    std::optional<QUuid> accountID_;
    std::deque<QJsonObject> pending_;
    std::optional<QJsonObject> context_;
};

} // namespace tessary
