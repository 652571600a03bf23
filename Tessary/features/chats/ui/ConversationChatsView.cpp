#include "Tessary/features/chats/ui/ConversationChatsView.h"

#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QPainter>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The full-area spinner over the chats while a side chat's store is made.
class SpinnerLayer : public QWidget {
public:
    explicit SpinnerLayer(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(new ProgressSpinner(28, Palette::secondaryText(), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::background().current());
    }
};

} // namespace

ConversationChatsView::ConversationChatsView(ConversationChatsModel* model, ConversationStore* mainStore,
                                             ChatScreenFactory screens, QWidget* parent)
    : QWidget(parent), model_(model), screens_(std::move(screens))
{
    stack_ = new QStackedLayout(this);
    stack_->setStackingMode(QStackedLayout::StackOne);
    spinner_ = new SpinnerLayer(this);
    stack_->addWidget(spinner_);
    addScreen(mainStore, std::nullopt);
    for (const QUuid& id : model_->sideChats())
        addScreen(model_->store(id), id);
    connect(model_, &ConversationChatsModel::storeAdded, this,
            [this](QUuid id, ConversationStore* store) { addScreen(store, id); });
    connect(model_, &ConversationChatsModel::changed, this, &ConversationChatsView::sync);
    sync();
}

void ConversationChatsView::addScreen(ConversationStore* store, const std::optional<QUuid>& chatID)
{
    QWidget* screen = screens_ ? screens_(store, chatID, this) : nullptr;
    if (!screen)
        screen = new QWidget(this);
    stack_->addWidget(screen);
    if (chatID)
        side_.insert(*chatID, screen);
    else
        main_ = screen;
    sync();
}

QWidget* ConversationChatsView::screen(const std::optional<QUuid>& chatID) const
{
    return chatID ? side_.value(*chatID) : main_;
}

QWidget* ConversationChatsView::visibleScreen() const
{
    QWidget* current = stack_->currentWidget();
    return current == spinner_ ? nullptr : current;
}

void ConversationChatsView::sync()
{
    if (!model_)
        return;
    // Unselected screens stay alive, hidden, so coming back shows them as they were left.
    if (model_->showsSpinner())
        stack_->setCurrentWidget(spinner_);
    else if (QWidget* selected = screen(model_->selected()))
        stack_->setCurrentWidget(selected);
}

ConversationChats::ConversationChats(AppState* appState, ConversationStore* mainStore, SideChatClient& client,
                                     ConversationChatsModel::ClientFactory clients, KitBinding<bool> launchpadOpen,
                                     ConversationChatsView::ChatScreenFactory screens, QObject* parent)
    : QObject(parent), appState_(appState)
{
    model_ = new ConversationChatsModel(appState, std::move(clients), launchpadOpen, this);
    QPointer<AppState> state(appState);
    drawerModel_ = new ConversationChatDrawerModel(
        client, [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
        KitBinding<bool>{[this] { return model_->chatsBusy(); },
                         [this](const bool& busy) { model_->setChatsBusy(busy); }},
        this);
    drawerModel_->onSelect = [this](const ConversationChat& chat) { model_->select(chat); };
    content_ = new ConversationChatsView(model_, mainStore, std::move(screens));
    drawer_ = new ConversationChatDrawer(
        drawerModel_,
        ChatDrawerHost{[this] { return model_->selected(); }, [this] { return model_->launchpadOpen(); },
                       [state] { return state ? state->assistantPreferences().name : QStringLiteral("Quibb"); },
                       [this] { model_->dismiss(); }, [this] { model_->openApps(); }});
    connect(model_, &ConversationChatsModel::changed, this, [this] {
        drawerModel_->setPresented(model_->showsChats());
        drawer_->refresh();
        emit drawerStateChanged();
    });
    if (appState)
        connect(appState, &AppState::didChange, drawer_, [this](AppState::Field field) {
            if (field == AppState::Field::assistantPreferences || field == AppState::Field::selectedChatID)
                drawer_->refresh();
        });
    model_->prepareSelectedChat();
}

void ConversationChats::setDrawerOpen(bool open)
{
    if (!open && model_->chatsBusy())
        return;
    model_->setShowsChats(open);
}

QString ConversationChats::dictationDirectory(const QUuid& chatID)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Dictation-side-") + uuidUpper(chatID));
}

} // namespace tessary
