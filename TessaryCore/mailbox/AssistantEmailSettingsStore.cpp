/*
 * Loads the mailbox connection's state, carries out a confirmed change to it and derives the texts
 * and choices shown from it. A change goes through confirm(), which fixes the address, and then
 * perform(), which sends the request and reads the state back. busy_ covers that whole path, so a
 * second change can't begin before the reload ends. The badge, menu and dialog texts are worked
 * out from summary_, busy_ and address_ on each call.
 */
#include "TessaryCore/mailbox/AssistantEmailSettingsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

AssistantEmailSettingsStore::AssistantEmailSettingsStore(AssistantEmailClient& client, TokenSource tokens,
                                                         QObject* parent)
    : ChangeNotifier(parent), client_(client), tokens_(std::move(tokens))
{
    // error() reads error_ here, so the handler stores the words itself and returns none for read_
    // to keep.
    read_.account(tokens_).onFailure([this](const std::exception_ptr&) {
        error_ = QString::fromUtf8(loadFailedText);
        return std::optional<QString>();
    });
}

// Without a token it returns before touching the error, so a failure shown stays even when
// clearing was asked for.
QCoro::Task<> AssistantEmailSettingsStore::load(bool clearingError, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    if (clearingError)
        error_.reset();
    auto asked = client_.mailboxConnection(*token);
    co_await read_.run(std::move(asked), std::move(cancel),
                       [this](ServiceConnection& summary) { summary_ = std::move(summary); });
}

// Fixes the address the user is asked about. The dialog text and perform() both use this copy, so
// a summary that changes in between can't redirect the change; confirm() must therefore come
// first.
std::optional<QString> AssistantEmailSettingsStore::confirm(const QString& action)
{
    Q_UNUSED(action);
    if (busy_)
        return std::nullopt;
    const std::optional<QString> shown = summaryAddress();
    if (!shown)
        return std::nullopt;
    address_ = *shown;
    emit changed();
    return address_;
}

QCoro::Task<> AssistantEmailSettingsStore::perform(QString action)
{
    if (busy_)
        co_return;
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    // Set before the first wait, so a second call made meanwhile returns at the check above.
    busy_ = true;
    error_.reset();
    emit changed();
    // The change ends busy whatever became of it; only for the same account is it read back.
    auto change = action == u"disable"  ? client_.disableMailbox(*token)
                  : action == u"delete" ? client_.deleteMailboxInbox(address_, *token)
                                        : client_.enableMailbox(address_, *token);
    auto changing = read_.act(
        std::move(change), {}, [] {},
        [this](const std::exception_ptr&) {
            error_ = QString::fromUtf8(changeFailedText);
            return std::optional<QString>();
        });
    auto done = co_await guardedAwait(this, std::move(changing));
    if (!done.ownerAlive())
        co_return;
    // A stale outcome skips both the reload and the new revision.
    if (*done != StoreRead::Outcome::stale) {
        // After a failed change the error is kept through the reload, so its words stay visible;
        // only a failing reload replaces them. After an applied change there is nothing to keep.
        auto reload = load(*done == StoreRead::Outcome::applied);
        auto reloaded = co_await guardedAwait(this, std::move(reload));
        if (!reloaded.ownerAlive())
            co_return;
        // Raised after the reload, so whoever sees the new revision also finds the state as last
        // read. A failed change raises it too.
        ++revision_;
    }
    busy_ = false;
    emit changed();
}

// The address of an existing account goes before the proposed one, which stands in until there is
// an account.
std::optional<QString> AssistantEmailSettingsStore::summaryAddress() const
{
    if (!summary_)
        return std::nullopt;
    if (summary_->account)
        return summary_->account;
    return summary_->proposed_address;
}

// The order matters: connected is asked first, then reconnection, and only then does the account
// tell a disabled mailbox from one never activated. The first check also guarantees that summary_
// is set for the lines after it.
AssistantEmailSettingsStore::Badge AssistantEmailSettingsStore::badge() const
{
    if (!showsSummary())
        return Badge::none;
    if (summary_->isConnected())
        return Badge::enabled;
    if (summary_->needsReconnect())
        return Badge::reconnect;
    return summary_->account ? Badge::disabled : Badge::notActivated;
}

QString AssistantEmailSettingsStore::badgeText(Badge badge)
{
    switch (badge) {
    case Badge::enabled: return QStringLiteral("Enabled");
    case Badge::reconnect: return QStringLiteral("Needs reconnection");
    case Badge::disabled: return QStringLiteral("Disabled");
    case Badge::notActivated: return QStringLiteral("Not activated");
    case Badge::none: break;
    }
    return {};
}

QString AssistantEmailSettingsStore::footer(const QString& assistantName) const
{
    switch (badge()) {
    case Badge::enabled:
        return QStringLiteral("A separate inbox and calendar for ") + assistantName
               + QStringLiteral(". Ask in chat to read mail or send a message.");
    case Badge::reconnect:
        return QStringLiteral("Access needs restoring. Enable email to reconnect this inbox and its calendar.");
    case Badge::disabled:
        return QStringLiteral(
            "Your inbox and calendar are retained. Enable email to give your assistant access again.");
    case Badge::notActivated:
        return QStringLiteral("Choose a username, then activate your assistant’s email and calendar.");
    case Badge::none: break;
    }
    return {};
}

QString AssistantEmailSettingsStore::enableTitle() const
{
    if (busy_)
        return QStringLiteral("Enabling email");
    return summary_ && summary_->account ? QStringLiteral("Enable email") : QStringLiteral("Activate email");
}

// A connected account gets both items, and one that isn't connected only the deletion. The action
// strings are the ones perform() and the dialog texts compare with, so they must change together.
std::vector<AssistantEmailSettingsStore::MenuItem> AssistantEmailSettingsStore::menu() const
{
    std::vector<MenuItem> items;
    if (!showsAccountActions())
        return items;
    if (summary_->isConnected())
        items.push_back(
            {QStringLiteral("Disable email"), QStringLiteral("pause.circle"), QStringLiteral("disable"), false});
    items.push_back(
        {QStringLiteral("Permanently delete inbox"), QStringLiteral("trash"), QStringLiteral("delete"), true});
    return items;
}

QString AssistantEmailSettingsStore::dialogTitle(const QString& action) const
{
    if (action == u"delete")
        return QStringLiteral("Permanently delete inbox?");
    if (action == u"disable")
        return QStringLiteral("Disable email?");
    return QStringLiteral("Enable email?");
}

QString AssistantEmailSettingsStore::dialogMessage(const QString& action) const
{
    QString explanation;
    if (action == u"delete")
        explanation =
            QStringLiteral("This permanently deletes the inbox, its email, and all calendar events. Your username "
                           "stays reserved and permanent.");
    else if (action == u"disable")
        explanation =
            QStringLiteral("Your assistant will lose access. The inbox, email and calendar events will be retained.");
    else if (summary_ && summary_->account)
        explanation =
            QStringLiteral("Restore your assistant’s access to email and calendar. Your address stays the same.");
    else
        explanation =
            QStringLiteral("Activating email makes your username and email address permanent. Your assistant’s "
                           "name can still change.");
    // Begins with the address fixed by confirm(), which is empty until confirm() has succeeded
    // once.
    return address_ + QStringLiteral("\n\n") + explanation;
}

QString AssistantEmailSettingsStore::dialogConfirm(const QString& action) const
{
    if (action == u"delete")
        return QStringLiteral("Delete permanently");
    if (action == u"disable")
        return QStringLiteral("Disable");
    return QStringLiteral("Enable");
}

} // namespace tessary
