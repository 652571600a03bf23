#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/vault/VaultRecords.h"
#include "TessaryCore/vault/NativeVaultRequest.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The one-time form behind a vault request link, apart from how it draws: it opens the request,
// shows the preset or the code form, submits once, learns the outcome when a submission fails, and
// wipes secrets when the window leaves use. It stores nothing and never closes itself. As the
// form's read it opens the request the first time the form shows.
class NativeVaultRequestScreen : public MiniAppScreen {
    Q_OBJECT
public:
    // What the client of vault requests does for the form: open (no title) or submit (a title).
    using Send = std::function<QCoro::Task<NativeVaultRequestResponse>(
        NativeVaultRequestLink link, std::optional<QString> title, std::vector<NativeVaultField> values,
        CancellationToken cancel)>;

    // The bytes of a site's icon at `path` of the vault request service.
    using Icon = std::function<QCoro::Task<QByteArray>(QString path, AppEnvironment environment, CancellationToken)>;

    enum class Content { verification, preset, loading, saved, filled, pageChanged, outcomeUncertain, expired, failed };

    NativeVaultRequestScreen(NativeVaultRequestLink link, Send send, Icon icon = {}, QObject* parent = nullptr);
    ~NativeVaultRequestScreen() override;

    QCoro::Task<> load();
    QCoro::Task<> submit();
    void apply(const NativeVaultRequestResponse& reply);
    void handleFailure(const std::exception_ptr& error);
    // Concealed values and user names leave the draft; the rest and the code stay.
    void clearSecrets();
    bool canSubmit() const;
    bool isSatisfied(const NativeVaultPreset::Field& field) const;

    const NativeVaultRequestLink& link() const { return link_; }
    const QString& state() const { return state_; }
    const NativeVaultItem& draft() const { return draft_; }
    void setDraft(NativeVaultItem draft);
    const std::optional<NativeVaultPreset>& preset() const { return preset_; }
    const std::optional<NativeVerificationRequest>& verification() const { return verification_; }
    const QString& code() const { return code_; }
    void setCode(QString code);
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }

    // What the content area shows, the first matching row winning.
    Content content() const;
    QString navigationTitle() const;
    // The heading of a final state or of the failure; empty for the forms and loading.
    QString heading() const;
    // The text under it.
    QString detail() const;
    // "Continue" or "Save to vault", and whether it may be pressed.
    QString actionTitle() const;
    bool actionEnabled() const;

    // The site's icon for the code form; throws when there is none to be had.
    QCoro::Task<QByteArray> icon(QString path, AppEnvironment environment, CancellationToken cancel) const;

    QString readKey() const override { return link_.requestID.toString(); }
    bool hasRead(const QString&) const override { return opened_; }
    void read(bool again, CancellationToken cancel) override;

    static NativeVaultItem blankDraft();

private:
    NativeVaultRequestLink link_;
    Send send_;
    Icon icon_;
    bool opened_ = false;
    QString state_ = QStringLiteral("loading");
    NativeVaultItem draft_ = blankDraft();
    std::optional<NativeVaultPreset> preset_;
    std::optional<NativeVerificationRequest> verification_;
    QString code_;
    bool busy_ = false;
    std::optional<QString> error_;
    // The form's lifetime: the open it starts on showing is dropped when the form goes.
    CancellationToken lifetime_;
    StoreRead opening_{this};
};

} // namespace tessary
