#pragma once

#include "Tessary/features/connections/NativeConnectionAuth.h"
#include "TessaryCore/base/BusyRunner.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/connectors/NativeCustomMCPStore.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

struct CustomMCPScreenServices {
    NativeCustomMCPStore* store = nullptr;
    std::function<std::optional<QString>()> token;
    // Whether the hosting mini app is on screen (true when the screen is not hosted).
    std::function<bool()> presented;
    // The application's own links ("tessaryhq://chat").
    std::function<void(const QUrl&)> handleIncomingURL;
};

// The screen of one user-added MCP server, or the page that adds one: its state, pages and
// actions (add, sign in, credential, disconnect), one at a time and for the account that
// started them. Main thread only.
class NativeCustomMCPModel : public ChangeNotifier {
    Q_OBJECT
public:
    enum class Content { loading, storeError, unavailable, connection, add, notFound };
    enum class Middle { tools, reconnect, credentialForm, signInChoices };

    static constexpr const char* canceledNotice = "Sign-in canceled. You can try again whenever you’re ready.";
    static constexpr const char* signInFailedText = "Sign-in wasn’t completed. Try again or use a token.";
    static constexpr const char* credentialRefusedText = "This credential wasn’t accepted. Check it and try again.";
    static constexpr const char* disconnectedNotice = "Disconnected. You can reconnect anytime.";

    NativeCustomMCPModel(std::optional<QUuid> activeID, bool startSignIn, CustomMCPScreenServices services,
                         QObject* parent = nullptr);
    ~NativeCustomMCPModel() override;

    NativeConnectionAuth& auth() { return *auth_; }
    NativeCustomMCPStore& store() const { return *services_.store; }

    // ---- derived ----
    std::optional<CustomMCPConnection> connection() const { return store().connection(activeID_); }
    Content content() const;
    Middle middle() const;
    bool credentialPath() const;
    QString title() const;
    QString subtitle() const;
    QString navigationTitle() const;
    bool canConnectServer() const;
    bool canSubmitCredential() const;
    // The chips shown (six at most) and the footnote counting the rest.
    QStringList toolChips() const;
    std::optional<QString> moreTools() const;

    // ---- state ----
    const std::optional<QUuid>& activeID() const { return activeID_; }
    bool busy() const { return runner_->busy(); }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& notice() const { return notice_; }
    const QString& url() const { return url_; }
    const QString& name() const { return name_; }
    const QString& secret() const { return secret_; }
    bool apiKey() const { return apiKey_; }
    const QString& header() const { return header_; }
    bool credentialsVisible() const { return credentialsVisible_; }

    // ---- input ----
    void setURL(const QString& url) { assign(url_, url); }
    void setName(const QString& name) { assign(name_, name); }
    void setSecret(const QString& secret) { assign(secret_, secret); }
    void setHeader(const QString& header) { assign(header_, header); }
    // Switching the credential type forgets what was typed.
    void setAPIKey(bool apiKey);
    void useCredentials();
    void signInInstead();

    // ---- actions ----
    void submitAddress();
    void connect(const std::optional<CustomMCPConnection>& existing);
    void signIn();
    void submitCredential();
    void disconnect();
    void openChat();
    void retryLoad();
    void cancelWork();
    // The account changed: stop, forget the typed credential and fall back to the add page.
    void tokenChanged();
    // Refreshes the store, then starts the one automatic sign-in when asked for.
    QCoro::Task<> autoSignIn(CancellationToken cancel = {});

private:
    bool run(BusyRunner::Work work);
    QCoro::Task<> signInWork(AccountGuard guard, QUuid id);

    std::optional<QUuid> activeID_;
    bool startSignIn_;
    bool autoSignInConsumed_ = false;
    CustomMCPScreenServices services_;
    BusyRunner* runner_;
    NativeConnectionAuth* auth_;
    QString url_;
    QString name_;
    QString secret_;
    bool apiKey_ = false;
    QString header_ = QStringLiteral("X-API-Key");
    bool credentialsVisible_ = false;
    std::optional<QString> error_;
    std::optional<QString> notice_;
};

} // namespace tessary
