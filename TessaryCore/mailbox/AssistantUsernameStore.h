#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/mailbox/AssistantEmailClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tessary {

// The assistant's username while it can still change: loaded, edited as a draft and saved as typed.
// The client checks only its length (3 to 30 characters) and that it differs; the backend decides
// the rest. Main thread only.
class AssistantUsernameStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    using Saved = std::function<QCoro::Task<>()>;

    static constexpr const char* exitOwner = "username";
    static constexpr const char* loadFailedText = "Could not load your username.";
    static constexpr const char* saveFailedText = "Could not save. That username may be taken, reserved, or permanent. "
                                                  "Choose 3–30 letters, numbers, dots, hyphens or underscores.";

    AssistantUsernameStore(AssistantEmailClient& client, TokenSource tokens, Saved onSaved = {},
                           QObject* parent = nullptr);

    const std::optional<AssistantUsername>& identity() const { return identity_; }
    const QString& draft() const { return draft_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return read_.error(); }
    // "Try again" reads the username again: offered after a failed load, not after a refused save,
    // whose name stays in the field to be corrected and saved again.
    bool offersRetry() const { return error() == QString::fromUtf8(loadFailedText); }

    bool isDirty() const;
    bool saveEnabled() const;
    // What a permanent username shows: "@" and the name, else the address, else "Email activated".
    QString permanentText() const;

    void setDraft(const QString& draft);
    QCoro::Task<> load(CancellationToken cancel = {});
    QCoro::Task<> save();

private:
    AssistantEmailClient& client_;
    TokenSource tokens_;
    Saved onSaved_;
    std::optional<AssistantUsername> identity_;
    QString draft_;
    // A save runs.
    bool busy_ = false;
    StoreRead read_{this};
};

} // namespace tessary
