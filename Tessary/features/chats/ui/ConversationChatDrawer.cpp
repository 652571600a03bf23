/*
 * Lays out the navigation drawer once and then keeps it in step with its model and host through
 * refresh. Clicks go out to the model or the host callbacks and change nothing here directly; the
 * result comes back as a changed signal or a refresh call from the owner. Each refresh updates the
 * fixed widgets, replaces all chat rows and ends with syncRename, which opens or closes the rename
 * alert to match the model. Highlights are painted behind the buttons, by ChatRow for chats and by
 * the drawer itself for Apps.
 */
#include "Tessary/features/chats/ui/ConversationChatDrawer.h"

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/UuidText.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr double rowRadius = 14;

// A full-width row button: a symbol, a title and the selected background.
class DrawerRowButton : public QAbstractButton {
public:
    // The selected state is fixed at construction and sets both the font weight and the
    // background. Chat buttons are rebuilt when it changes, while the Apps button is built
    // unselected and gets its font from refresh.
    DrawerRowButton(QString symbol, QString title, bool selected, int trailingPadding, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)), selected_(selected), trailing_(trailingPadding)
    {
        setText(title);
        setFont(MiniDesignText::font(TextStyle::body, selected ? QFont::DemiBold : QFont::Normal));
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(52);
    }
    bool selected() const { return selected_; }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // Room for two text lines plus 16 above and 16 below, but at least 52. A line spacing of
        // 20 gives 72; a spacing of 8 would give 48 and is raised to 52. The vertical size policy
        // is Fixed, so this hint is the row's height.
        return QSize(200, std::max(52, 2 * fm.lineSpacing() + 32));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity((isEnabled() ? 1.0 : Metrics::disabledOpacity) * (isDown() ? 0.7 : 1.0));
        if (selected_ && drawsBackground_)
            KitPainting::fill(p, rect(), rowRadius, Palette::accentSoft().current());
        const QColor ink = Palette::primaryText().current();
        SystemSymbol::paint(p, QRectF(16, 0, 24, height()), symbol_, ink, 18);
        p.setPen(ink);
        p.setFont(font());
        // The text starts at 52, after a 16 margin, the 24 wide symbol and a 12 gap. A button 200
        // wide with a trailing padding of 16 leaves 132 for the text.
        const QRectF text(16 + 24 + 12, 16, width() - (16 + 24 + 12) - trailing_, height() - 32);
        // Eliding to twice the text width approximates a limit of two wrapped lines: for a width
        // of 132, the title is cut at 264 before it is wrapped.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                   p.fontMetrics().elidedText(text_(), Qt::ElideRight, int(text.width() * 2)));
    }

public:
    // Chat rows turn this off, because ChatRow paints one background behind both the select button
    // and the options button.
    bool drawsBackground_ = true;

private:
    QString text_() const { return text(); }
    QString symbol_;
    bool selected_;
    int trailing_;
};

// A chat row: the row's background around its select button and, for side chats, the options menu.
class ChatRow : public QWidget {
public:
    // The selection never changes during a row's life; refresh makes a new row instead.
    ChatRow(bool selected, QWidget* parent) : QWidget(parent), selected_(selected) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!selected_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        KitPainting::fill(p, rect(), rowRadius, Palette::accentSoft().current());
    }

private:
    bool selected_;
};

} // namespace

ConversationChatDrawer::ConversationChatDrawer(ConversationChatDrawerModel* model, ChatDrawerHost host, QWidget* parent)
    : QWidget(parent), model_(model), host_(std::move(host))
{
    setObjectName(QStringLiteral("chat-drawer"));
    setAccessibleName(QStringLiteral("chat-drawer"));
    auto* column = flatColumn(this, 0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 8, 20, 20);
    title_ = new MiniDesignLabel(QString(), MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                 Palette::primaryText(), this);
    header->addWidget(title_, 1);
    header->addSpacing(12);
    close_ = new KitDiscButton(QStringLiteral("xmark"), 17, this);
    close_->setObjectName(QStringLiteral("close-chats"));
    close_->setAccessibleName(QStringLiteral("Close navigation"));
    header->addWidget(close_);
    column->addLayout(header);

    // Holds Apps permanently; refresh inserts the main chat's row above it at index 0.
    mainGroup_ = paddedColumn(nullptr, {8, 0, 8, 0}, 6);
    auto* apps = new DrawerRowButton(QStringLiteral("square.grid.3x3"), QStringLiteral("Apps"), false, 16, this);
    apps->setObjectName(QStringLiteral("drawer-apps"));
    apps_ = apps;
    mainGroup_->addWidget(apps_);
    column->addLayout(mainGroup_);

    QWidget* divider = kitDivider(this);
    auto* dividerRow = new QHBoxLayout;
    // The line sat in the middle of three points.
    dividerRow->setContentsMargins(24, 17, 24, 17);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);

    auto* sideHeader = new QHBoxLayout;
    sideHeader->setContentsMargins(24, 0, 16, 8);
    sideHeader->addWidget(new MiniDesignLabel(QStringLiteral("Side chats"),
                                              MiniDesignText::font(TextStyle::subheadline, QFont::Medium),
                                              Palette::secondaryText(), this),
                          1);
    sideHeader->addSpacing(12);
    newChat_ = new KitDiscButton(QStringLiteral("plus"), 18, this);
    newChat_->setObjectName(QStringLiteral("new-chat"));
    newChat_->setAccessibleName(QStringLiteral("New chat"));
    newChatSpinner_ = new ProgressSpinner(20, Palette::primaryText(), this);
    // The spinner takes the plus button's place while the model is busy, and the fixed size
    // reserves 44 by 44 for it whatever its own hint is.
    newChatSpinner_->setFixedSize(44, 44);
    sideHeader->addWidget(newChat_);
    sideHeader->addWidget(newChatSpinner_);
    column->addLayout(sideHeader);

    // The message and its retry button share this parent, so refresh shows or hides both with one
    // call.
    errorBlock_ = new QWidget(this);
    auto* errorColumn = paddedColumn(errorBlock_, {20, 0, 20, 16}, 8);
    error_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(),
                                 errorBlock_);
    error_->setWordWrap(true);
    tryAgain_ =
        new KitTextButton(QStringLiteral("Try again"), MiniDesignText::font(TextStyle::body), 44, 0, errorBlock_);
    errorColumn->addWidget(error_);
    errorColumn->addWidget(tryAgain_);
    column->addWidget(errorBlock_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listHost = new QWidget;
    list_ = paddedColumn(listHost, {8, 0, 8, 20}, 6);
    loadingRow_ = new QWidget(listHost);
    auto* loading = paddedRow(loadingRow_, {16, 16, 16, 16}, 12);
    loading->addWidget(new ProgressSpinner(18, Palette::secondaryText(), loadingRow_));
    loading->addWidget(new MiniDesignLabel(QStringLiteral("Loading chats\u2026"), MiniDesignText::font(TextStyle::body),
                                           Palette::secondaryText(), loadingRow_),
                       1);
    // Must stay the first item of the list, even while hidden, because refresh inserts the side
    // chats from index 1.
    list_->addWidget(loadingRow_);
    empty_ = new MiniDesignLabel(QStringLiteral("Give a topic its own space."),
                                 MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), listHost);
    // Beside the list's rows, under "Side chats": the label itself stands there, so a screen reader finds it
    // where it is read.
    auto* emptyRow = new QHBoxLayout;
    emptyRow->setContentsMargins(16, 16, 16, 16);
    emptyRow->addWidget(empty_);
    list_->addLayout(emptyRow);
    // Takes the spare height, so a short list stays at the top. The side chat rows are inserted
    // before it.
    list_->addStretch(1);
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);

    // Every host callback is optional, so each is tested before it is called.
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (host_.onDismiss)
            host_.onDismiss();
    });
    connect(apps_, &QAbstractButton::clicked, this, [this] {
        if (host_.onOpenApps)
            host_.onOpenApps();
    });
    connect(newChat_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->createChat();
    });
    connect(tryAgain_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->tryAgain();
    });
    if (model_)
        connect(model_, &ConversationChatDrawerModel::changed, this, &ConversationChatDrawer::refresh);
    // Comes after all widgets exist, since refresh touches nearly all of them. It gives the title
    // its first text and sets what is visible at the start.
    refresh();
}

// Builds a new row from the current model and host state. The model must exist: refresh, the one
// caller, has already checked it.
QWidget* ConversationChatDrawer::chatRow(const ConversationChat& chat)
{
    const std::optional<QUuid> key = chat.is_main ? std::nullopt : std::optional<QUuid>(chat.id);
    const bool appsSelected = host_.appsSelected && host_.appsSelected();
    // The launcher takes precedence over the chat selection. With side chat A selected and the
    // launcher open, Apps is highlighted and A is not; the main chat matches when the host reports
    // no selection.
    const bool selected = !appsSelected && key == (host_.selected ? host_.selected() : std::nullopt);
    const bool busy = model_->busy();
    auto* row = new ChatRow(selected, this);
    auto* layout = paddedRow(row, {0, 0, chat.is_main ? 0 : 4, 0}, 8);
    const QString title = chat.is_main ? QStringLiteral("Main chat") : chat.title;
    auto* button = new DrawerRowButton(chat.is_main ? QStringLiteral("house") : QStringLiteral("bubble.left"), title,
                                       selected, chat.is_main ? 16 : 4, row);
    button->drawsBackground_ = false;
    // These names are the keys that chatButton searches for, so the prefixes and the upper-case id
    // must match on both sides.
    button->setObjectName(chat.is_main ? QStringLiteral("chat-main") : QStringLiteral("chat-") + uuidUpper(chat.id));
    button->setAccessibleDescription(chat.is_main ? QStringLiteral("Main conversation")
                                                  : QStringLiteral("Switch conversation"));
    button->setEnabled(!busy);
    // The chat is captured by value, so the handler does not depend on the model's list staying
    // unchanged while the row exists.
    connect(button, &QAbstractButton::clicked, this, [this, chat] {
        if (model_ && model_->onSelect)
            model_->onSelect(chat);
    });
    layout->addWidget(button, 1);
    if (!chat.is_main) {
        auto* options =
            new KitSymbolButton(QStringLiteral("ellipsis"), TextStyle::body, Palette::primaryText(), 44, row);
        options->setObjectName(QStringLiteral("options-") + uuidUpper(chat.id));
        options->setAccessibleName(QStringLiteral("Options for ") + chat.title);
        options->setEnabled(!busy);
        // As a child of the options button, the menu is destroyed together with its row.
        auto* menu = new QMenu(options);
        QAction* rename = menu->addAction(QStringLiteral("Rename"), this, [this, chat] {
            if (model_)
                model_->beginRename(chat);
        });
        setSymbolIcon(rename, menu, QStringLiteral("pencil"), Palette::primaryText(), 14);
        // Opens the menu with its corner at the button's lower left, in screen coordinates.
        connect(options, &QAbstractButton::clicked, menu,
                [menu, options] { menu->popup(options->mapToGlobal(QPoint(0, options->height()))); });
        layout->addWidget(options);
    }
    return row;
}

QAbstractButton* ConversationChatDrawer::chatButton(const QString& identifier) const
{
    // Searches the chat rows only, so fixed buttons such as Apps are not found. The result is
    // valid until the next refresh, which deletes the rows; an unknown name gives null.
    for (QWidget* row : rows_)
        if (auto* button = row->findChild<QAbstractButton*>(identifier))
            return button;
    return nullptr;
}

QAbstractButton* ConversationChatDrawer::optionsButton(const QUuid& id) const
{
    return chatButton(QStringLiteral("options-") + uuidUpper(id));
}

void ConversationChatDrawer::refresh()
{
    if (!model_)
        return;
    const bool busy = model_->busy();
    title_->setText(host_.assistantName ? host_.assistantName() : QStringLiteral("Quibb"));
    close_->setEnabled(!busy);
    const bool appsSelected = host_.appsSelected && host_.appsSelected();
    apps_->setEnabled(!busy);
    apps_->setFont(MiniDesignText::font(TextStyle::body, appsSelected ? QFont::DemiBold : QFont::Normal));
    if (auto* row = dynamic_cast<DrawerRowButton*>(apps_))
        row->drawsBackground_ = true;
    // paintEvent reads this property to decide whether to paint the highlight behind the Apps
    // button.
    apps_->setProperty("selected", appsSelected);
    newChat_->setVisible(!busy);
    newChat_->setEnabled(!busy);
    newChatSpinner_->setVisible(busy);
    errorBlock_->setVisible(model_->error().has_value());
    error_->setText(model_->error().value_or(QString()));
    tryAgain_->setEnabled(!busy);
    loadingRow_->setVisible(model_->showsLoadingRow());
    empty_->setVisible(model_->showsEmptyNote());

    // Rows are few and rebuilt whole on each change of the list or the selection.
    qDeleteAll(rows_);
    rows_.clear();
    if (const auto main = model_->mainChat()) {
        mainRow_ = chatRow(*main);
        mainGroup_->insertWidget(0, mainRow_);
        rows_.append(mainRow_);
    }
    int at = 1; // after the loading row
    // Two side chats land at 1 and 2, which moves the empty note to 3 and the stretch to 4.
    for (const ConversationChat& chat : model_->sideChats()) {
        QWidget* row = chatRow(chat);
        list_->insertWidget(at++, row);
        rows_.append(row);
    }
    syncRename();
}

// Matches the alert to the model's editing state: it is created when editing starts, kept across
// refreshes, and removed when editing ends.
void ConversationChatDrawer::syncRename()
{
    if (!model_->editing()) {
        if (rename_) {
            // This can run inside the alert's own accepted or rejected signal, through the model's
            // changed signal. The alert is therefore hidden at once but deleted only when control
            // is back in the event loop.
            rename_->hide();
            rename_->deleteLater();
            rename_ = nullptr;
        }
        return;
    }
    if (!rename_) {
        auto* alert = new KitAlert(QStringLiteral("Rename chat"), QString(), this);
        rename_ = alert;
        renameField_ = alert->addField(QStringLiteral("Chat name"));
        // Filled only when the alert is created, so a refresh during editing does not overwrite
        // the typed text or move the cursor.
        renameField_->setText(model_->name());
        alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
        save_ = alert->addButton(QStringLiteral("Save"), KitAlert::Role::confirm);
        // textEdited reports the user's edits only; text set by code does not come back to the
        // model.
        connect(renameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (model_)
                model_->setName(text);
        });
        // Return in the field saves, as the Save action does, when it may.
        connect(renameField_, &QLineEdit::returnPressed, save_, [this] {
            if (save_ && save_->isEnabled())
                save_->click();
        });
        // The alert's outcome is only passed to the model, and both ways of closing it are
        // reported, so the model decides when editing ends.
        connect(alert, &QDialog::accepted, this, [this] {
            if (model_)
                model_->saveRename();
        });
        connect(alert, &QDialog::rejected, this, [this] {
            if (model_)
                model_->cancelRename();
        });
        // open returns at once, unlike exec, so the refresh that led here can finish while the
        // alert is showing.
        rename_->open();
    }
    // Evaluated on each refresh while editing, not just when the alert is created, so the button
    // follows the model's current answer.
    save_->setEnabled(model_->canSave());
}

void ConversationChatDrawer::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the drawer, as its accessibility escape does.
    if (event->key() == Qt::Key_Escape && host_.onDismiss) {
        // The key is consumed even if the host declines to close, as
        // ConversationChatsModel::dismiss does while busy.
        host_.onDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConversationChatDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background().current());
    if (apps_->property("selected").toBool()) {
        p.setRenderHint(QPainter::Antialiasing);
        // The button's position is converted to the drawer's coordinates. A parent paints before
        // its children, so the highlight lies under the button's symbol and text.
        const QRect r(apps_->mapTo(this, QPoint(0, 0)), apps_->size());
        KitPainting::fill(p, r, rowRadius, Palette::accentSoft().current());
    }
}

} // namespace tessary
