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

    NativeConnectionAuth& auth() { return *m_auth; }
    NativeCustomMCPStore& store() const { return *m_services.store; }

    // ---- derived ----
    std::optional<CustomMCPConnection> connection() const { return store().connection(m_activeID); }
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
    const std::optional<QUuid>& activeID() const { return m_activeID; }
    bool busy() const { return m_runner->busy(); }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }
    const QString& url() const { return m_url; }
    const QString& name() const { return m_name; }
    const QString& secret() const { return m_secret; }
    bool apiKey() const { return m_apiKey; }
    const QString& header() const { return m_header; }
    bool credentialsVisible() const { return m_credentialsVisible; }

    // ---- input ----
    void setURL(const QString& url) { assign(m_url, url); }
    void setName(const QString& name) { assign(m_name, name); }
    void setSecret(const QString& secret) { assign(m_secret, secret); }
    void setHeader(const QString& header) { assign(m_header, header); }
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

    std::optional<QUuid> m_activeID;
    bool m_startSignIn;
    bool m_autoSignInConsumed = false;
    CustomMCPScreenServices m_services;
    BusyRunner* m_runner;
    NativeConnectionAuth* m_auth;
    QString m_url;
    QString m_name;
    QString m_secret;
    bool m_apiKey = false;
    QString m_header = QStringLiteral("X-API-Key");
    bool m_credentialsVisible = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
};

} // namespace tessary
