#pragma once

#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <optional>

namespace tessary {

// What a support e-mail carries about this installation.
struct ContactSupportDiagnostics {
    QString version;
    QString build;
    QString deviceModel;
    QString osVersion;
    std::optional<QUuid> userID;

    bool operator==(const ContactSupportDiagnostics&) const = default;

    static ContactSupportDiagnostics current(std::optional<QUuid> userID, const AppBundle& bundle = AppBundle::main());
    // Four lines: version and build, device, system, user id (lower case) or "Unknown".
    QString text() const;
};

namespace ContactSupport {

// A new message to `recipient` with the subject "Quibb Support" and the diagnostics under room for
// the user's own words; none when no address can be made.
std::optional<QUrl> supportMailURL(const QString& recipient, const QString& diagnostics);

// The support mailbox, and the FAQ page's address: TESSARY_FAQ_URL when it is a web address, else
// the makers' FAQ.
QString supportEmail();
QUrl faqURL();

} // namespace ContactSupport

// The FAQ page's state: loading, shown or failed, and the identity of its web view. A new identity
// builds a fresh web view with a fresh, empty data store. A load that neither finishes nor fails
// within the time-out counts as failed.
class FAQPageStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds loadTimeout{60};

    explicit FAQPageStore(Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~FAQPageStore() override;

    bool isLoading() const { return isLoading_; }
    bool failed() const { return failed_; }
    const QUuid& reloadID() const { return reloadID_; }

    // From the web view.
    void onLoading();
    void onFinished();
    void onFailed();
    // "Try again".
    void retry();

signals:
    void changed();
    // A new web view is wanted.
    void reloadRequested();

private:
    void watchTimeout();
    QCoro::Task<> failAfterTimeout(CancellationToken cancel);

    Clock& clock_;
    bool isLoading_ = true;
    bool failed_ = false;
    QUuid reloadID_ = QUuid::createUuid();
    std::optional<CancellationToken> timeout_;
};

} // namespace tessary
