#pragma once

#include "TessaryCore/account/InviteModels.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

namespace tessary {

class AppState;
class InvitesAPI;

// Invites: how many are left and whom the user invited, a friend invited by phone number with an
// optional name, and the result with the installation link. One request at a time; answers for
// another session are dropped. Main thread.
class InvitesStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* loadFailedText = "Couldn’t load invites";

    InvitesStore(QPointer<AppState> appState, InvitesAPI* api, QObject* parent = nullptr);

    const std::optional<InviteSummary>& summary() const { return summary_; }
    const std::optional<QString>& error() const { return read_.error(); }
    bool busy() const { return read_.busy(); }
    bool editing() const { return editing_; }
    const QString& phone() const { return phone_; }
    const QString& name() const { return name_; }
    const std::optional<InviteResult>& result() const { return result_; }

    void setPhone(const QString& phone);
    void setName(const QString& name);

    QCoro::Task<> load();
    QCoro::Task<> reload();
    void openInvitePage();
    QCoro::Task<> send();
    void finish();
    // Leaving the invite page by its back control.
    void leaveInvitePage();
    // The scene became active: a background refresh, unless the invite page is open.
    void sceneBecameActive();

    // ---- what the pages show ----
    bool inviteEnabled() const { return summary_ && summary_->available != 0 && !busy(); }
    bool sendEnabled() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    QString countText() const;
    QString invitePageTitle() const { return result_ ? QStringLiteral("Invites") : QStringLiteral("Invite a friend"); }
    bool backHidden() const { return busy() || result_.has_value(); }
    std::optional<QString> firstName() const;
    QString headline() const;
    // The label under the number and its symbol; none for a notification the screen doesn't know.
    std::optional<std::pair<QString, QString>> resultLabel() const;
    QString textActionTitle() const;

    static QString initials(const QString& name);
    static QString rowTitle(const CustomerInvitation& item);
    static QString rowSubtitle(const CustomerInvitation& item);

    // The QR code of a link: one pixel per module, error correction M, the link's exact UTF-8;
    // none when no code can hold it.
    static std::optional<QImage> qrCode(const QString& link);

private:
    // One request under the busy flag: its answer goes to `into`, its failure to the error text, and
    // either is kept only while the session that asked is still the one signed in.
    template <typename T, typename Call, typename Failure>
    QCoro::Task<> exchange(Call call, std::optional<T> InvitesStore::*into, Failure failureText);

    QPointer<AppState> appState_;
    InvitesAPI* api_;
    std::optional<InviteSummary> summary_;
    bool editing_ = false;
    QString phone_;
    QString name_;
    std::optional<InviteResult> result_;
    StoreRead read_{this};
};

} // namespace tessary
