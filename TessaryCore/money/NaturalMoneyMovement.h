#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// A payment the user sends or a request for money, as filled in on the keypad and the details form.
// Encoded as the body of a proposal request, never decoded.
struct NaturalMoneyDraft {
    QString kind = QStringLiteral("send"); // "send" or "request"
    QString amount; // as typed, e.g. "12.5"
    QString currency = QStringLiteral("USD");
    QString recipient; // as typed, not trimmed
    QString wallet_id;

    bool operator==(const NaturalMoneyDraft&) const = default;

    // The amount after one key of the keypad ("0"…"9", ".", "delete"); any other key changes nothing.
    // Keys alone never give more than 12 digits before the point, two after it, a second point or a
    // leading zero followed by a digit.
    static QString append(QStringView key, QStringView amount);
    // "12.50" for "12.5", "7.00" for "007"; none unless 1–12 ASCII digits, an optional point and at
    // most two more digits, and not zero.
    std::optional<QString> canonicalAmount() const;
    bool positive() const { return canonicalAmount().has_value(); }

    TESSARY_JSON_FIELDS(NaturalMoneyDraft, kind, amount, currency, recipient, wallet_id)
};

// The backend's prepared movement. Decoded only; every field is text.
struct NaturalMoneyProposal {
    QString approval_id;
    QString kind;
    QString amount; // canonical, e.g. "12.50"
    QString currency;
    QString recipient;
    QString wallet_id;
    std::optional<QString> wallet_name{};
    std::optional<QString> expires_at{}; // internet date-time
    QString status;
    std::optional<QString> record_id{};
    std::optional<QString> message{};
    std::optional<QString> fees{};

    bool operator==(const NaturalMoneyProposal&) const = default;

    // Whether the client may confirm this proposal on its own: still in review, the draft's details
    // exactly (the draft's recipient trimmed, its amount canonical), no fees quoted, and an expiry
    // with a zone that lies after `now`.
    bool matches(const NaturalMoneyDraft& draft, const QDateTime& now) const;

    bool review() const;
    bool completed() const;
    bool terminal() const;
    // The user may leave the movement without losing track of it.
    bool safeToLeave() const;
    // The outcome needs a status request before anything else is done with it.
    bool needsConfirmationCheck() const;
    // The headline of the movement's state ("Review payment", "Request sent", …).
    QString title() const;

    TESSARY_JSON_FIELDS(NaturalMoneyProposal, approval_id, kind, amount, currency, recipient, wallet_id, wallet_name,
                        expires_at, status, record_id, message, fees)
};

} // namespace tessary
