#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace tessary {

// One web sign-in to a provider through the desktop's browser: the checked launch address is
// opened, and the sign-in waits for the application's "tessaryhq://connections?…" link, which the
// link handler delivers (a second launch hands it over). The browser tab is the desktop's: the
// application can't see it close, so the owner offers Cancel and cancels when it goes away.
class NativeConnectionAuth : public QObject {
    Q_OBJECT
public:
    static constexpr const char* errorDomain = "Connections";
    static constexpr qint64 notCompletedCode = 2;
    static constexpr qint64 notStartedCode = 3;
    static constexpr const char* notCompletedText = "Sign-in could not be completed.";

    explicit NativeConnectionAuth(QObject* parent = nullptr);
    // A sign-in still pending ends as "canceled".
    ~NativeConnectionAuth() override;

    // "connected", "canceled" or "failed"; throws a CodedError of the "Connections" domain when
    // the browser could not be opened (3) or the callback was not this sign-in's (2). A sign-in
    // started while another is pending ends the earlier one as "canceled".
    QCoro::Task<QString> signIn(QUrl url, QString provider, std::optional<QUuid> attemptID = std::nullopt,
                                std::optional<QUuid> connectionID = std::nullopt);
    // Ends a pending sign-in with "canceled".
    void cancel();
    bool pending() const { return pending_; }
    const std::optional<QUuid>& diagnosticID() const { return diagnosticID_; }

    // The link handler's entry: hands a callback to the pending sign-in (the newest, when more
    // than one screen waits). Returns false when the link is no sign-in callback at all.
    static bool deliverCallback(const QUrl& url);

signals:
    // A sign-in began or ended: the page shows its waiting line and Cancel meanwhile.
    void pendingChanged(bool pending);

private:
    struct Outcome {
        std::optional<QString> status;
        std::optional<QString> rejection; // the diagnostic event of a refused callback
    };
    struct Wait;
    class OutcomeAwaiter;
    void finish(Outcome outcome);
    // The pending sign-in's wait. Its waiter holds it too and is resumed through the application, not
    // through this object: a sign-in ended by this object's destruction still reaches its caller.
    std::shared_ptr<Wait> wait_;
    void receive(const QUrl& url);

    bool pending_ = false;
    std::optional<QUuid> diagnosticID_;
    QElapsedTimer diagnosticStarted_;
    QString provider_;
    std::optional<QUuid> connectionID_;
};

} // namespace tessary
