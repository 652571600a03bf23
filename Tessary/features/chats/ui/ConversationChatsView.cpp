/*
 * Stacks one screen per chat together with a spinner and shows exactly one of them at a time.
 * Screens come from the factory, for the main chat at construction and for side chats when the
 * model reports a new store. Each model change runs sync, which picks the spinner or the selected
 * chat's screen.
 */
#include "Tessary/features/chats/ui/ConversationChatsView.h"

#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QStackedLayout>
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
        // An opaque fill, so the layer shows the plain background around the spinner.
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
    // Added first, so the stack shows the spinner until sync finds a screen to show.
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
    // Without a factory, or when it returns null, a blank widget stands in, so the stack and the
    // lookup still have an entry for this chat.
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
    // An id without a screen gives null, which sync relies on: it then leaves the current page
    // alone. This happens in the constructor when the selected side chat's screen is not added
    // yet.
    return chatID ? side_.value(*chatID) : main_;
}

QWidget* ConversationChatsView::visibleScreen() const
{
    QWidget* current = stack_->currentWidget();
    // The spinner is not a chat screen, so callers get null while it shows.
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

} // namespace tessary
