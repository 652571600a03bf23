/*
 * Reads one email thread, names its senders and stages its attachments as files to preview or
 * save. Requests take the current token from the token source and go through the shared read_,
 * whose handlers move answers into the members. Opening a file runs as a detached coroutine, told
 * apart by a task number and stopped through fileCancel_. The staging folder is removed whole, so
 * each path pointing into it is cleared first.
 */
#include "TessaryCore/mailbox/AssistantEmailReaderStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/mailbox/AssistantEmailFiles.h"

#include <QFileInfo>
#include <QStringList>

#include <exception>

namespace tessary {

AssistantEmailReaderStore::AssistantEmailReaderStore(AssistantEmailClient& client, QString id,
                                                     std::optional<QString> account, TokenSource tokens,
                                                     QString directory, QObject* parent)
    : ChangeNotifier(parent), client_(client), id_(std::move(id)), account_(std::move(account)),
      tokens_(std::move(tokens)), directory_(std::move(directory))
{
    read_.account(tokens_).onFailure(QString::fromUtf8(loadFailedText));
}

AssistantEmailReaderStore::~AssistantEmailReaderStore()
{
    // A preview still open removes the folder when it closes.
    leave();
}

// Without a token nothing is requested and the thread already held stays. Only the success handler
// replaces it.
QCoro::Task<> AssistantEmailReaderStore::load(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    auto asked = client_.emailThread(id_, *token);
    co_await read_.run(std::move(asked), std::move(cancel),
                       [this](AssistantEmailThread& thread) { thread_ = std::move(thread); });
}

// Joins the token and every message's sender in order, so the key moves when the account or the
// senders change. Token T with messages from A, B and A gives "TA|B|A"; before a thread is loaded
// it is the token alone.
QString AssistantEmailReaderStore::identitiesKey() const
{
    QStringList froms;
    if (thread_ && thread_->messages)
        for (const AssistantEmailMessage& message : *thread_->messages)
            froms << message.from;
    return tokens_().value_or(QString()) + froms.join(u'|');
}

QCoro::Task<> AssistantEmailReaderStore::loadIdentities(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    std::vector<NativeContactIdentityQuery> queries;
    // One query per message, repeats included. The address is cut out by the same function
    // identityLabel() uses, so the result values can match there.
    if (thread_ && thread_->messages)
        for (const AssistantEmailMessage& message : *thread_->messages)
            queries.push_back({ContactIdentityKind::email, AssistantEmailPresentation::address(message.from)});
    auto asked = client_.contactIdentities(std::move(queries), *token, cancel);
    // A look-up that fails leaves the senders as their addresses.
    co_await read_.act(
        std::move(asked), std::move(cancel),
        [this](std::vector<NativeContactIdentityResult>& found) { identities_ = std::move(found); },
        [](const std::exception_ptr&) { return std::optional<QString>(); });
}

// The mailbox's own address is compared without regard to case and with any display name cut from
// both sides. This comes before the contacts, so the assistant's name wins over a contact with
// that address.
QString AssistantEmailReaderStore::senderLabel(const QString& from, const QString& assistantName) const
{
    if (account_
        && AssistantEmailPresentation::address(from).compare(AssistantEmailPresentation::address(*account_),
                                                             Qt::CaseInsensitive)
               == 0)
        return assistantName;
    return AssistantEmailPresentation::identityLabel(from, identities_);
}

QString AssistantEmailReaderStore::title() const
{
    return thread_ && thread_->subject ? *thread_->subject : QStringLiteral("(No subject)");
}

bool AssistantEmailReaderStore::canPreview(const QString& path)
{
    // Only the last path component counts, so the folder's name can't decide the kind.
    const QString name = QFileInfo(path).fileName();
    return ConversationLibraryItem::isPDFFilename(name) || ConversationLibraryItem::isImageFilename(name)
           || ConversationLibraryItem::isTextFilename(name);
}

void AssistantEmailReaderStore::cancelFile()
{
    fileCancel_.cancel();
    // A fresh token for the next download, since the old one stays cancelled. The running fetch
    // holds its own copy of the old one.
    fileCancel_ = CancellationToken();
}

// Without a token this returns before cancelling, so a download already running goes on.
void AssistantEmailReaderStore::open(const AssistantEmailAttachment& attachment)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        return;
    cancelFile();
    opening_ = attachment.attachment_id;
    // The number tells two openings of the same attachment apart, which its id can't. With A
    // opened as task 1 and B as task 2, the end of A finds 2 here and leaves B's mark alone.
    openingTask_ = ++tasks_;
    emit changed();
    fetch(attachment, *token, fileCancel_, openingTask_);
}

// Arguments come by value because the coroutine runs on after open() has returned, when references
// to the caller's attachment could dangle.
QCoro::Task<> AssistantEmailReaderStore::fetch(AssistantEmailAttachment attachment, QString token,
                                               CancellationToken cancel, quint64 task)
{
    // Called as the download starts, so the account it reads now is the one `token` belongs to. Whatever
    // became of it, its card's mark is cleared while the reader lives.
    auto asked = client_.downloadEmailAttachment(id_, attachment.attachment_id, token, cancel);
    auto fetching = read_.act(
        std::move(asked), cancel,
        [&](QByteArray& bytes) {
            // Staging is the rest of the open: a file it refuses or cannot write fails as a download does.
            const QString path = AssistantEmailFiles::saveTemporaryFile(bytes, attachment, directory_);
            if (canPreview(path))
                previewPath_ = path;
            else
                unsupportedPath_ = path;
        },
        [](const std::exception_ptr&) { return std::optional<QString>(QString::fromUtf8(openFailedText)); });
    auto fetched = co_await guardedAwait(this, std::move(fetching));
    // The reader may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!fetched.ownerAlive())
        co_return;
    // Only the task that set the mark clears it; a newer one keeps its card busy.
    if (openingTask_ == task)
        opening_.reset();
    emit changed();
}

void AssistantEmailReaderStore::closePreview()
{
    previewPath_.reset();
    removeTemporaryFiles();
    emit changed();
}

void AssistantEmailReaderStore::closeUnsupported()
{
    unsupportedPath_.reset();
    removeTemporaryFiles();
    emit changed();
}

// Unlike leave(), this removes the files even while one is showing, as they belong to the former
// account. It loads nothing itself.
void AssistantEmailReaderStore::tokenChanged()
{
    cancelFile();
    previewPath_.reset();
    unsupportedPath_.reset();
    thread_.reset();
    identities_.clear();
    removeTemporaryFiles();
    emit changed();
}

void AssistantEmailReaderStore::leave()
{
    cancelFile();
    // A path still set means a file is on show; closePreview() or closeUnsupported() then removes
    // the folder.
    if (!previewPath_ && !unsupportedPath_)
        removeTemporaryFiles();
}

void AssistantEmailReaderStore::removeTemporaryFiles()
{
    PrivateFiles::removeFolder(directory_);
}

// Needs only the thread's id, so it works before the thread has loaded, with "Email" as the title.
QuibbHandoff AssistantEmailReaderStore::askHandoff() const
{
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::email;
    source.id = id_;
    QuibbHandoff handoff;
    handoff.title = thread_ && thread_->subject ? *thread_->subject : QStringLiteral("Email");
    handoff.source = std::move(source);
    handoff.behavior = QuibbHandoff::Behavior::attachToDraft;
    return handoff;
}

} // namespace tessary
