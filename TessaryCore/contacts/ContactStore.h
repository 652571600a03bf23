#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/net/ContactsClient.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// One contact's page: its load (the last load started wins), its linked vault items, the deletion
// and the hand-off to the chat. Main thread only.
class ContactStore : public ChangeNotifier {
    Q_OBJECT
public:
    static inline const QString loadFailed =
        QStringLiteral("Couldn\u2019t load this contact. It may no longer be shared.");
    static inline const QString deleteFailed =
        QStringLiteral("Couldn\u2019t confirm deletion. Refresh this contact before trying again.");

    struct Actions {
        std::function<void()> onChanged;
        std::function<void(std::exception_ptr)> onAccessLost;
        // The page leaves after a deletion.
        std::function<void()> dismiss;
        // The session's token now; none when signed out. An answer for another one is dropped.
        std::function<std::optional<QString>()> currentToken;
    };

    ContactStore(ContactsClient& client, NativeContactSource source, QString id, QString token, Actions actions = {},
                 QObject* parent = nullptr);
    ~ContactStore() override;

    NativeContactSource source() const { return source_; }
    const QString& id() const { return id_; }
    const QString& token() const { return token_; }
    QString loadKey() const;
    QString title() const;

    const std::optional<NativeContact>& contact() const { return contact_; }
    const std::optional<QString>& error() const { return error_; }
    const std::vector<NativeVaultItem>& linkedVault() const { return linkedVault_; }
    bool vaultError() const { return vaultError_; }
    bool busy() const { return busy_; }

    // The page's first read of the contact: the shown contact is cleared while it loads; the read
    // stops when `cancel` fires.
    void start(CancellationToken cancel);
    // Pull to refresh, "Try again", a changed vault item: the shown contact stays meanwhile.
    QCoro::Task<> load(CancellationToken cancel = {});
    // The editor saved: the page shows what it stored.
    void saved(const NativeContact& contact);
    // "Delete contact" in the confirmation; one at a time.
    QCoro::Task<> deleteContact();
    // The session's account now, for the guard of every answer.
    std::function<std::optional<QString>()> account() const;
    // The question handed to the chat about the shown contact.
    std::optional<QuibbHandoff> handoff() const;

private:
    ContactsClient& client_;
    const NativeContactSource source_;
    const QString id_;
    const QString token_;
    Actions actions_;

    std::optional<NativeContact> contact_;
    std::optional<QString> error_;
    std::vector<NativeVaultItem> linkedVault_;
    bool vaultError_ = false;
    bool busy_ = false;
    Generation loadID_;
    // The deletion, under the account: the contact's own read keeps its error through a refresh and
    // reads the linked items after it, so it keeps a guard of its own.
    StoreRead changes_{this};
};

} // namespace tessary
