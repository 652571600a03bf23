#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// One Gmail conversation: pages by offset put before what is shown, long bodies extended by
// "Read rest of message" in the same format only, and a guard that applies only the newest
// conversation request for the unchanged session. Main thread only.
class GmailThreadStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    GmailThreadStore(GoogleCommunicationClient& client, QString id, QString token, QString account, TokenSource tokens,
                     QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<NativeGmailThread>& thread() const { return thread_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& busy() const { return busy_; }
    const std::optional<QString>& error() const { return read_.error(); }
    // The message as shown: extended by the rests loaded for it.
    const NativeGmailMessage& shown(const NativeGmailMessage& message) const;

    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    QCoro::Task<> loadRest(NativeGmailMessage message, CancellationToken cancel = {});

    QString title() const;
    QString countText() const;
    bool showsSentinel() const { return thread_ && thread_->next_offset && !error(); }
    bool canReadRest() const { return !busy_ && !loading(); }
    QuibbHandoff handoff() const;
    // The conversation in the mail provider's web interface, on `webHost` (a setting).
    std::optional<QUrl> webURL(const QUrl& webHost) const;

    static std::vector<NativeGmailMessage> merge(std::vector<NativeGmailMessage> page,
                                                 std::vector<NativeGmailMessage> shown);
    static QString senderName(const NativeGmailMessage& message);
    // The display name of a "Name <address>" header, else the header as written ("Unknown sender" without one).
    static QString headerSender(const std::optional<QString>& from);
    // A message's date: ISO 8601, else a mail header date with or without its weekday.
    static std::optional<QDateTime> messageDate(const std::optional<QString>& text);
    // "From ", "To " or "Cc " and its addresses; none for a To or Cc line without its header.
    static std::optional<QString> addressLine(const NativeGmailMessage& message, const QString& key);

private:
    bool sessionHolds() const;

    GoogleCommunicationClient& client_;
    QString id_;
    QString token_;
    QString account_;
    TokenSource tokens_;
    std::optional<NativeGmailThread> thread_;
    QHash<QString, NativeGmailMessage> extra_;
    // The message whose rest is being read.
    std::optional<QString> busy_;
    StoreRead read_{this};
};

} // namespace tessary
