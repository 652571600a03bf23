#include "TessaryCore/browser/ConversationBrowserHandoff.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

ConversationBrowserHandoff::ConversationBrowserHandoff(std::optional<QString> browserID, DesktopBrowserHelper* helper,
                                                       std::function<std::optional<QString>()> token, QUrl webOrigin,
                                                       QUrl apiBaseURL, QObject* parent)
    : QObject(parent), m_browserID(std::move(browserID)), m_helper(helper), m_token(std::move(token)),
      m_webOrigin(std::move(webOrigin)), m_apiBaseURL(std::move(apiBaseURL)),
      m_requestID(uuidUpper(QUuid::createUuid()))
{
    if (m_helper)
        connect(m_helper, &DesktopBrowserHelper::changed, this, [this] {
            update();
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
    if (m_error)
        return Content::unavailable;
    const bool connected = m_helper && m_helper->connected();
    if (!connected && helperNotice())
        return Content::unavailable;
    return connected ? Content::open : Content::waiting;
}

std::optional<QString> ConversationBrowserHandoff::helperNotice() const
{
    // Without a helper client at all there is nothing to wait for.
    if (!m_helper)
        return QString::fromUtf8(unreachableMessage);
    return m_helper->notice();
}

QString ConversationBrowserHandoff::unavailableMessage() const
{
    if (m_error)
        return *m_error;
    if (!(m_helper && m_helper->connected()))
        return helperNotice().value_or(QString());
    return QString();
}

QString ConversationBrowserHandoff::key() const
{
    const std::optional<QString> token = m_token ? m_token() : std::nullopt;
    const QString tokenHash = token ? QString::number(qHash(*token)) : QStringLiteral("0");
    const bool connected = m_helper && m_helper->connected();
    return QStringList{tokenHash, QStringLiteral("production"),
                       connected ? QStringLiteral("true") : QStringLiteral("false"), QString::number(m_reload)}
        .join(u'-');
}

void ConversationBrowserHandoff::update()
{
    if (m_gone)
        return;
    const QString current = key();
    if (m_lastKey == current)
        return;
    m_lastKey = current;
    run();
    emit changed();
}

void ConversationBrowserHandoff::retry()
{
    ++m_reload;
    update();
}

void ConversationBrowserHandoff::disappear()
{
    if (m_gone)
        return;
    m_gone = true;
    if (m_helper)
        m_helper->closeBrowser(m_requestID);
}

void ConversationBrowserHandoff::run()
{
    if (m_helper)
        m_helper->closeBrowser(m_requestID);
    m_error.reset();
    const std::optional<QString> token = m_token ? m_token() : std::nullopt;
    const QString apiHost = m_apiBaseURL.host();
    if (!token || token->isEmpty() || apiHost.isEmpty()) {
        m_error = QString::fromUtf8(signInMessage);
        return;
    }
    if (!m_helper || !m_helper->connected())
        return;
    m_requestID = uuidUpper(QUuid::createUuid());
    const std::optional<QUrl> page = pageURL(m_webOrigin, m_browserID);
    if (!page) {
        // An id the page address cannot carry is refused here, as the helper's own check would.
        m_error = QString::fromUtf8(unreachableMessage);
        return;
    }
    QPointer<ConversationBrowserHandoff> self(this);
    m_helper->openBrowser(
        DesktopBrowserRequest{*page, apiHost, *token}, m_requestID,
        [self] {
            if (self)
                emit self->dismissRequested();
        },
        [self](std::optional<QString> message) {
            if (!self)
                return;
            self->m_error = std::move(message);
            emit self->changed();
        });
}

} // namespace tessary
