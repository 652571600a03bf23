#pragma once

#include "TessaryCore/dictation/DesktopBrowserHelper.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// The live browser sheet's hand-off to the dictation helper's window: which window it asked for
// last, what failed, and what the sheet shows. It asks again whenever the session token, the
// helper's connection or the retry counter changes.
class ConversationBrowserHandoff : public QObject {
    Q_OBJECT
public:
    enum class Content { unavailable, open, waiting };

    static constexpr const char* signInMessage = "Sign in to open your browser.";
    static constexpr const char* unreachableMessage =
        "Couldn\u2019t reach Quibb\u2019s Desktop browser. Quit and reopen Quibb, then try again.";

    // `webOrigin`: the web application's https origin; `apiBaseURL`: the production API's base URL.
    ConversationBrowserHandoff(std::optional<QString> browserID, DesktopBrowserHelper* helper,
                               std::function<std::optional<QString>()> token, QUrl webOrigin, QUrl apiBaseURL,
                               QObject* parent = nullptr);
    ~ConversationBrowserHandoff() override;

    // The live-browser page of a browser: "<origin>/browser/<id>?embedded=1". Only a UUID joins
    // the address; any other id gives none.
    static std::optional<QUrl> pageURL(const QUrl& webOrigin, const std::optional<QString>& browserID);

    const QString& requestID() const { return requestID_; }
    const std::optional<QString>& error() const { return error_; }
    int reload() const { return reload_; }
    Content content() const;
    // The unavailable view's description.
    QString unavailableMessage() const;

    // Runs the hand-off when its key changed since the last run (also the first time).
    void update();
    // "Try again" and "Open live browser": a new window under a new identifier.
    void retry();
    // The sheet goes away: its window closes with it.
    void disappear();

signals:
    void changed();
    // The user closed the helper's window.
    void dismissRequested();

private:
    QString key() const;
    std::optional<QString> helperNotice() const;
    void run();

    std::optional<QString> browserID_;
    QPointer<DesktopBrowserHelper> helper_;
    std::function<std::optional<QString>()> token_;
    QUrl webOrigin_;
    QUrl apiBaseURL_;
    QString requestID_;
    std::optional<QString> error_;
    int reload_ = 0;
    std::optional<QString> lastKey_;
    bool gone_ = false;
};

} // namespace tessary
