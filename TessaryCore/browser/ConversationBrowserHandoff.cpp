/*
 * Asks the helper for a browser window and keeps track of the outcome. update() compares a key
 * made of the token, the connection and the retry counter with the last one, and calls run() only
 * when they differ; retry() raises the counter to force that. run() closes the window asked for
 * before, then records an error, waits for a connection or opens a new window whose callbacks
 * report back. After disappear(), update() does nothing.
 */
#include "TessaryCore/browser/ConversationBrowserHandoff.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

ConversationBrowserHandoff::ConversationBrowserHandoff(std::optional<QString> browserID, DesktopBrowserHelper* helper,
                                                       std::function<std::optional<QString>()> token, QUrl webOrigin,
                                                       QUrl apiBaseURL, QObject* parent)
    : QObject(parent), browserID_(std::move(browserID)), helper_(helper), token_(std::move(token)),
      webOrigin_(std::move(webOrigin)), apiBaseURL_(std::move(apiBaseURL)), requestID_(uuidUpper(QUuid::createUuid()))
{
    if (helper_)
        connect(helper_, &DesktopBrowserHelper::changed, this, [this] {
            update();
            // Emitted even when update() found the same key, since the helper's notice feeds
            // content() and can change without a new run.
            emit changed();
        });
}

ConversationBrowserHandoff::~ConversationBrowserHandoff()
{
    disappear();
}

std::optional<QUrl> ConversationBrowserHandoff::pageURL(const QUrl& webOrigin, const std::optional<QString>& browserID)
{
    QString path = QStringLiteral("/browser");
    if (browserID) {
        // Appended as written, so it must be a UUID: nothing else may reach the path or query.
        if (!parseUuid(*browserID))
            return std::nullopt;
        path += u'/' + *browserID;
    }
    QUrl url = webOrigin;
    url.setPath(path);
    url.setQuery(QStringLiteral("embedded=1"));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

ConversationBrowserHandoff::Content ConversationBrowserHandoff::content() const
{
    if (error_)
        return Content::unavailable;
    const bool connected = helper_ && helper_->connected();
    // A notice counts only while there is no connection; an error from the last run outranks both.
    if (!connected && helperNotice())
        return Content::unavailable;
    return connected ? Content::open : Content::waiting;
}

std::optional<QString> ConversationBrowserHandoff::helperNotice() const
{
    // Without a helper client at all there is nothing to wait for.
    if (!helper_)
        return QString::fromUtf8(unreachableMessage);
    return helper_->notice();
}

QString ConversationBrowserHandoff::unavailableMessage() const
{
    if (error_)
        return *error_;
    if (!(helper_ && helper_->connected()))
        return helperNotice().value_or(QString());
    return QString();
}

QString ConversationBrowserHandoff::key() const
{
    const std::optional<QString> token = token_ ? token_() : std::nullopt;
    const QString tokenHash = token ? QString::number(qHash(*token)) : QStringLiteral("0");
    const bool connected = helper_ && helper_->connected();
    // Without a token, a connection or a retry the key is "0-production-false-0"; one retry makes
    // it end in 1, which is enough for a new run.
    return QStringList{tokenHash, QStringLiteral("production"),
                       connected ? QStringLiteral("true") : QStringLiteral("false"), QString::number(reload_)}
        .join(u'-');
}

void ConversationBrowserHandoff::update()
{
    if (gone_)
        return;
    const QString current = key();
    if (lastKey_ == current)
        return;
    // Stored before run(), so an update() reached again from within it under the same key returns
    // at once.
    lastKey_ = current;
    run();
    emit changed();
}

void ConversationBrowserHandoff::retry()
{
    ++reload_;
    update();
}

void ConversationBrowserHandoff::disappear()
{
    if (gone_)
        return;
    // The destructor comes through here too; the flag keeps the window from being closed twice.
    gone_ = true;
    if (helper_)
        helper_->closeBrowser(requestID_);
}

void ConversationBrowserHandoff::run()
{
    // requestID_ still names the previous window here; the new identifier is made further down,
    // once a window can be asked for.
    if (helper_)
        helper_->closeBrowser(requestID_);
    error_.reset();
    const std::optional<QString> token = token_ ? token_() : std::nullopt;
    const QString apiHost = apiBaseURL_.host();
    if (!token || token->isEmpty() || apiHost.isEmpty()) {
        error_ = QString::fromUtf8(signInMessage);
        return;
    }
    // Leaves no error, so content() answers waiting unless the helper has a notice. When the
    // connection comes, the key changes and update() runs this again.
    if (!helper_ || !helper_->connected())
        return;
    requestID_ = uuidUpper(QUuid::createUuid());
    const std::optional<QUrl> page = pageURL(webOrigin_, browserID_);
    if (!page) {
        // An id the page address cannot carry is refused here, as the helper's own check would.
        error_ = QString::fromUtf8(unreachableMessage);
        return;
    }
    // The helper may call back after this object is gone, so the callbacks hold a weak pointer and
    // check it first.
    QPointer<ConversationBrowserHandoff> self(this);
    helper_->openBrowser(
        DesktopBrowserRequest{*page, apiHost, *token}, requestID_,
        [self] {
            if (self)
                emit self->dismissRequested();
        },
        [self](std::optional<QString> message) {
            if (!self)
                return;
            // A call without a message clears the error.
            self->error_ = std::move(message);
            emit self->changed();
        });
}

} // namespace tessary
