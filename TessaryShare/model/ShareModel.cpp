#include "TessaryShare/model/ShareModel.h"

#include <QPointer>

namespace tessary {

namespace {

using Kind = ShareError::Kind;

// A ShareError says why; anything else is a failed send.
QString sendFailure(const std::exception& error)
{
    if (const auto* share = dynamic_cast<const ShareError*>(&error))
        return share->text();
    return ShareError::text(Kind::failed);
}

} // namespace

ShareModel::ShareModel(Services services, std::optional<ShareContent> content, QObject* parent)
    : QObject(parent), services_(std::move(services)), content_(std::move(content))
{
}

ShareModel::~ShareModel() = default;

template <typename T>
void ShareModel::set(T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    emit changed();
}

void ShareModel::setInstruction(const QString& instruction)
{
    set(instruction_, instruction);
}

void ShareModel::setDestination(const Destination& destination)
{
    set(destination_, destination);
}

QString ShareModel::message() const
{
    return ShareContent::message(instruction_, content_ ? content_->text : QString());
}

QCoro::Task<> ShareModel::start(std::vector<ShareAttachment> attachments, CancellationToken cancel)
{
    if (loaded_)
        co_return;
    loaded_ = true;
    QPointer<ShareModel> self(this);
    std::optional<QuibbWidgetSession> session;
    try {
        if (services_.loadSession) {
            auto loading = services_.loadSession();
            session = co_await std::move(loading);
        }
    } catch (const std::exception&) {
        // The read's own failure is not shown: the user can only sign in again.
    }
    if (!self)
        co_return;
    // A session naming another server, or a token unfit for a header, is no session of the application's.
    if (!session || !ShareClient::usable(*session, services_.origin)) {
        set(error_, std::optional<QString>(ShareError::text(Kind::signIn)));
        set(loadingChats_, false);
        co_return;
    }
    client_ = std::make_unique<ShareClient>(*session, services_.origin, services_.loadSession, services_.transport);
    emit changed();

    // The chat list loads beside the content; both end before the start does.
    auto chats = loadChats();
    try {
        auto loading = ShareContent::load(std::move(attachments), cancel);
        ShareContent content = co_await std::move(loading);
        if (self)
            set(content_, std::optional<ShareContent>(std::move(content)));
    } catch (const std::exception& error) {
        if (self)
            set(error_, std::optional<QString>(ShareContent::describe(error)));
    }
    co_await std::move(chats);
}

QCoro::Task<> ShareModel::loadChats()
{
    if (!client_)
        co_return;
    QPointer<ShareModel> self(this);
    set(loadingChats_, true);
    set(chatError_, false);
    std::vector<ConversationChat> chats;
    bool failed = false;
    try {
        auto loading = client_->chats();
        for (ConversationChat& chat : co_await std::move(loading))
            if (!chat.is_main)
                chats.push_back(std::move(chat));
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return;
    chats_ = std::move(chats);
    emit chatsChanged();
    set(chatError_, failed);
    set(loadingChats_, false);
    emit changed();
}

bool ShareModel::canSend() const
{
    if (!content_ || !client_ || busy_)
        return false;
    if (submission_)
        return true;
    return message().size() <= ShareContent::longestText
           && (destination_.kind != Destination::Kind::newChat || !newChatUnconfirmed_);
}

QCoro::Task<bool> ShareModel::send()
{
    if (!canSend())
        co_return false;
    QPointer<ShareModel> self(this);
    set(busy_, true);
    set(error_, std::optional<QString>());
    const auto fail = [this](const QString& text) {
        set(error_, std::optional<QString>(text));
        set(busy_, false);
    };
    try {
        auto checking = client_->checkAccount();
        co_await std::move(checking);
    } catch (const std::exception& error) {
        if (self)
            fail(sendFailure(error));
        co_return false;
    }
    if (!self)
        co_return false;
    if (!submission_) {
        if (destination_.kind == Destination::Kind::newChat) {
            std::optional<ConversationChat> created;
            try {
                auto creating = client_->createChat();
                created = co_await std::move(creating);
            } catch (const std::exception&) {
            }
            if (!self)
                co_return false;
            if (!created) {
                // The backend may have made it all the same: the reloaded list offers it.
                set(newChatUnconfirmed_, true);
                set(error_, std::optional<QString>(ShareError::text(Kind::newChatUnconfirmed)));
                auto reloading = loadChats();
                co_await std::move(reloading);
                if (self)
                    set(busy_, false);
                co_return false;
            }
            set(destination_, Destination::existing(created->id, created->title));
        }
        submission_ = ShareSubmission{QUuid::createUuid(), message(), content_->files,
                                      destination_.kind == Destination::Kind::existing ? std::optional(destination_.id)
                                                                                       : std::nullopt};
        emit changed();
    }
    try {
        auto submitting = client_->submitTurn(*submission_);
        co_await std::move(submitting);
    } catch (const std::exception& error) {
        if (self)
            fail(sendFailure(error));
        co_return false;
    }
    if (!self)
        co_return true;
    set(busy_, false);
    co_return true;
}

} // namespace tessary
