#pragma once

#include "Tessary/api/HTTPRequest.h"
#include "Tessary/state/QuibbWidgetSession.h"
#include "TessaryCore/net/APIOrigin.h"
#include "TessaryCore/conversation/ConversationChat.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"

#include <QNetworkAccessManager>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// What one send freezes, so that a retry repeats the very same turn.
struct ShareSubmission {
    QUuid id; // the client turn id
    QString text;
    std::vector<ConversationPreparedImage> files;
    std::optional<QUuid> chatID; // none: the main chat
};

// The share's own small client on the session the application published. Before every request and
// again when its answer arrives, the published session must still be the one the sheet started with,
// so a share never lands in another account; and the token goes to the application's own API origin
// only, whatever base the session names.
class ShareClient {
public:
    struct Response {
        int status = 0; // 0 when the answer is not HTTP
        QByteArray body;
    };
    // Performs one request; throws for a transfer that fails (no connection, time-out, cut short).
    using Transport = std::function<QCoro::Task<Response>(HTTPRequest)>;
    // Reads the published session (the keychain, awaited).
    using SessionLoader = std::function<QCoro::Task<std::optional<QuibbWidgetSession>>()>;

    static constexpr std::chrono::milliseconds timeout{120000};
    static constexpr qint64 largestAnswer = 4 * 1024 * 1024;

    // Without a transport the client uses its own: no cookies, no cache, redirects not followed.
    ShareClient(QuibbWidgetSession account, APIOrigin origin, SessionLoader loadSession, Transport transport = {});

    // A published session the share may use: its base is the origin's, its token fit for a header.
    static bool usable(const QuibbWidgetSession& session, const APIOrigin& origin);
    ~ShareClient();

    const QuibbWidgetSession& account() const { return account_; }

    // Throws ShareError(accountChanged) when the published session is gone or another; the loader's own
    // failure passes through.
    QCoro::Task<> checkAccount() const;
    // One request relative to the account's base URL; the answer's bytes for a status 200 to 299. A URL
    // off the origin throws ShareError(accountChanged), a token unfit for a header APIError, both before
    // anything is sent.
    QCoro::Task<QByteArray> send(QString path, std::optional<QByteArray> body, QString contentType,
                                 std::optional<QUuid> chatID);
    QCoro::Task<std::vector<ConversationChat>> chats();
    QCoro::Task<ConversationChat> createChat();
    QCoro::Task<> submitTurn(ShareSubmission submission);

private:
    QCoro::Task<Response> perform(HTTPRequest request);

    QuibbWidgetSession account_;
    APIOrigin origin_;
    SessionLoader loadSession_;
    Transport transport_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace tessary
