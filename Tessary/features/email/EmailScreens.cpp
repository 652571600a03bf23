/*
 * Decides when the mailbox stores read, for which account, and what cancels a read. The account's
 * token serves as the key: a change of account gives another key, and with it another read. Inbox
 * and reader leave the timing of reads to their base class through readKey, hasRead and read,
 * while the two settings screens follow the account themselves with a KeyedTask. The reader also
 * turns attachments into small previews in a coroutine and hands each over by signal.
 */
#include "Tessary/features/email/EmailScreens.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/FollowAccount.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <QDir>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

// The key of a read that follows the account; none signed in is a key of its own.
QString accountKey(const EmailServices& services)
{
    return services.tokens().value_or(QStringLiteral("\u0001none"));
}

} // namespace

QString EmailServices::assistantName() const
{
    // Without an app state the name is the one that default preferences carry.
    return appState ? appState->assistantPreferences().name : AssistantPreferences{}.name;
}

EmailInboxScreen::EmailInboxScreen(EmailServices services, QObject* parent)
    : MiniAppScreen(parent), services_(std::move(services)), store_(*services_.client, services_.tokens)
{
    // A new answer may bring senders to name.
    connect(&store_, &ChangeNotifier::changed, this, &EmailInboxScreen::nameSenders);
    followAccount(services_.appState, this, [this] { accountMoved(); });
}

EmailInboxScreen::~EmailInboxScreen()
{
    // Runs before the members are destroyed, so the lookup of names is stopped while store_ still
    // exists.
    names_.stop();
}

QString EmailInboxScreen::readKey() const
{
    return accountKey(services_);
}

void EmailInboxScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

void EmailInboxScreen::readAgain()
{
    store_.load(false);
}

void EmailInboxScreen::more()
{
    store_.load(true);
}

void EmailInboxScreen::nameSenders()
{
    // The store reports many kinds of change. The lookup starts just when moveTo accepts the key
    // of the senders, so a change that leaves them alone starts none.
    if (names_.moveTo(store_.identitiesKey()))
        store_.loadIdentities(names_.token());
}

EmailReaderScreen::EmailReaderScreen(EmailServices services, QString threadID, std::optional<QString> account,
                                     QObject* parent)
    : MiniAppScreen(parent), services_(std::move(services)),
      store_(*services_.client, std::move(threadID), std::move(account), services_.tokens,
             services_.stagingFolder ? services_.stagingFolder()
                                     : QDir::temp().filePath(QStringLiteral("email-reader")))
{
    connect(&store_, &ChangeNotifier::changed, this, &EmailReaderScreen::nameSenders);
    followAccount(services_.appState, this, [this] { accountMoved(); });
}

void EmailReaderScreen::accountReset()
{
    previews_.cancel();
    // A cancelled token stays cancelled, so the previews of the next account need a new one.
    previews_ = CancellationToken();
    store_.tokenChanged();
}

EmailReaderScreen::~EmailReaderScreen()
{
    previews_.cancel();
    names_.stop();
}

QString EmailReaderScreen::readKey() const
{
    return accountKey(services_);
}

bool EmailReaderScreen::hasRead(const QString& key) const
{
    // The key alone is not enough, since read() sets it before the answer is there. After a failed
    // first read the store holds no thread, and the page reads again when it next shows.
    return readFor_ == key && store_.thread().has_value();
}

void EmailReaderScreen::read(bool, CancellationToken cancel)
{
    readFor_ = readKey();
    store_.load(std::move(cancel));
}

void EmailReaderScreen::readAgain()
{
    store_.load();
}

void EmailReaderScreen::readPreview(const AssistantEmailAttachment& file)
{
    // The token goes by value: a fetch in flight keeps the one it started with, even after
    // accountReset has put a new one into previews_.
    fetchPreview(file, previews_);
}

// File and token are taken by value because the coroutine goes on after its caller has returned.
// Each early co_return ends without a signal, and the card stays as it is.
QCoro::Task<> EmailReaderScreen::fetchPreview(AssistantEmailAttachment file, CancellationToken cancel)
{
    if (!file.isImage() && !file.isPDF() && !file.isText())
        co_return;
    const std::optional<QString> token = services_.tokens();
    if (!token)
        co_return;
    const QString thread = store_.id();
    AttachmentPreview preview;
    // Any failure leaves the generic symbol; the card still opens the file. Another account cancels
    // the previews in flight.
    if (file.thumbnail && file.thumbnail->type == u"text") {
        auto asked = services_.client->emailAttachmentThumbnail(thread, file.attachment_id, *token);
        auto excerpt = co_await guardedAwait(this, std::move(asked), cancel);
        if (!excerpt || excerpt.failed())
            co_return;
        preview.snippet = ConversationLibraryItem::textSnippet(*excerpt);
    } else {
        auto asked = services_.client->downloadEmailAttachment(thread, file.attachment_id, *token, cancel);
        auto bytes = co_await guardedAwait(this, std::move(asked), cancel);
        if (!bytes || bytes.failed())
            co_return;
        if (file.isImage()) {
            QPointer<EmailReaderScreen> self(this);
            const Picture picture = co_await DecodingService::shared().decode(
                *bytes, PicturePurpose::thumbnail, QSize(400, 196), Qt::KeepAspectRatio, this);
            // The screen may be gone after the wait, so self is tested before anything else. The
            // cancel test drops a picture that was decoded for the previous account.
            if (!self || cancel.isCancelled() || !picture.ok())
                co_return;
            preview.image = picture.image;
        } else if (file.isPDF()) {
            // Goes by the content: a file declared as PDF that lacks the PDF signature is not
            // rendered.
            if (!bytes->startsWith("%PDF-"))
                co_return;
            QPointer<EmailReaderScreen> self(this);
            // Index 0 is the first page.
            const PdfPage page = co_await DecodingService::shared().renderPdf(*bytes, 0, QSize(224, 288), this);
            if (!self || cancel.isCancelled() || page.image.isNull())
                co_return;
            preview.image = page.image;
        } else {
            preview.snippet = ConversationLibraryItem::textSnippet(*bytes);
        }
    }
    // Reached with either an image or a snippet set; the id lets the receiver find the card.
    emit previewRead(file.attachment_id, preview);
}

void EmailReaderScreen::nameSenders()
{
    if (names_.moveTo(store_.identitiesKey()))
        store_.loadIdentities(names_.token());
}

EmailUsernameScreen::EmailUsernameScreen(EmailServices services, AssistantUsernameStore::Saved onSaved, QObject* parent)
    : QObject(parent), services_(std::move(services)), store_(*services_.client, services_.tokens, std::move(onSaved))
{
    followAccount(services_.appState, this, [this] { follow(); });
    // The first read, for the account signed in now; followAccount brings the later ones.
    follow();
}

EmailUsernameScreen::~EmailUsernameScreen()
{
    load_.stop();
}

void EmailUsernameScreen::readAgain()
{
    store_.load();
}

void EmailUsernameScreen::follow()
{
    if (load_.moveTo(services_.tokens().value_or(QString())))
        store_.load(load_.token());
}

EmailSettingsScreen::EmailSettingsScreen(EmailServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), store_(*services_.client, services_.tokens)
{
    followAccount(services_.appState, this, [this] { follow(); });
    follow();
}

EmailSettingsScreen::~EmailSettingsScreen()
{
    load_.stop();
}

void EmailSettingsScreen::readAgain()
{
    store_.load(true);
}

EmailUsernameScreen* EmailSettingsScreen::openUsername()
{
    // The username screen can outlive this one. The guarded pointer then turns the callback into a
    // no-op instead of a call into a destroyed store. The new screen gets no parent, so the caller
    // has to take ownership.
    QPointer<AssistantEmailSettingsStore> settings(&store_);
    return new EmailUsernameScreen(services_, [settings]() -> QCoro::Task<> {
        if (settings)
            co_await settings->load(true);
    });
}

void EmailSettingsScreen::follow()
{
    if (load_.moveTo(accountKey(services_)))
        store_.load(true, load_.token());
}

} // namespace tessary
