#include "Tessary/features/vault/ui/NativeVaultView.h"

#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/features/vault/ui/NativeVaultEditorView.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QColor vaultAccent(0x2F, 0x5D, 0x50);

// One item row: the icon tile, the title over the kind line, the chevron.
class VaultRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, 52 + 32 + 10}; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QPainter& p = *painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(24, 5, -24, -5);
        QPainterPath card;
        card.addRoundedRect(box, 18, 18);
        p.fillPath(card, Palette::surface().current());
        const QRectF tile(box.left() + 16, box.top() + 16, 52, 52);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 14, 14);
        QColor wash = vaultAccent;
        wash.setAlphaF(0.075f);
        p.fillPath(tilePath, wash);
        SystemSymbol::paint(p, tile.adjusted(13, 13, -13, -13), index.data(NativeVaultListModel::symbolRole).toString(),
                            vaultAccent, SystemSymbol::points(26));
        const double x = tile.right() + 16;
        const double width = box.right() - 40 - x;
        QFont title = MiniDesignText::font(TextStyle::body, QFont::DemiBold);
        p.setFont(title);
        p.setPen(Palette::primaryText().current());
        p.drawText(QRectF(x, tile.top() + 4, width, 24), Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(width)));
        p.setFont(MiniDesignText::font(TextStyle::caption));
        p.setPen(Palette::secondaryText().current());
        p.drawText(QRectF(x, tile.top() + 30, width, 20), Qt::AlignLeft | Qt::TextSingleLine,
                   index.data(NativeVaultListModel::subtitleRole).toString());
        SystemSymbol::paint(p, QRectF(box.right() - 30, box.center().y() - 6, 12, 12), QStringLiteral("chevron.right"),
                            Palette::secondaryText().current(), SystemSymbol::points(12));
        if (option.state & QStyle::State_HasFocus) {
            p.setPen(QPen(vaultAccent, 2));
            p.drawPath(card);
        }
        p.restore();
    }
};

} // namespace

void NativeVaultListModel::setRows(const std::vector<NativeVaultItem>* items, std::vector<int> rows)
{
    beginResetModel();
    items_ = items;
    rows_ = std::move(rows);
    endResetModel();
}

QVariant NativeVaultListModel::data(const QModelIndex& index, int role) const
{
    if (!items_ || !index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const NativeVaultItem& item = (*items_)[size_t(rows_[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole: return item.title;
    case Qt::AccessibleTextRole:
        // The card preview's rule: a card reads ", ending in " and its last four, never more.
        return item.title + QStringLiteral(", ") + NativeVaultList::subtitle(item);
    case symbolRole: return item.symbol();
    case subtitleRole: return NativeVaultList::subtitle(item);
    default: return {};
    }
}

NativeVaultView::NativeVaultView(VaultSession& session, QWidget* parent)
    : QWidget(parent), session_(session), model_(new NativeVaultListModel(this))
{
    setAccessibleName(QStringLiteral("Vault"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    back_ = new QPushButton(QStringLiteral("Vault"), this);
    setSymbolIcon(back_, QStringLiteral("chevron.left"), Palette::primaryText(), 15);
    back_->setFlat(true);
    back_->setAccessibleName(QStringLiteral("Back"));
    connect(back_, &QPushButton::clicked, this, &NativeVaultView::goBack);
    bar->addWidget(back_);
    bar->addStretch(1);
    title_ = new MiniDesignLabel(QStringLiteral("Vault"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 Palette::primaryText(), this);
    bar->addWidget(title_);
    bar->addStretch(1);
    add_ = new QPushButton(SystemSymbol::icon(QStringLiteral("plus"), vaultAccent, 15), QString(), this);
    add_->setAccessibleName(QStringLiteral("Add item"));
    add_->setToolTip(QStringLiteral("Add item"));
    connect(add_, &QPushButton::clicked, this, &NativeVaultView::openNewItem);
    bar->addWidget(add_);
    column->addLayout(bar);

    pages_ = new QStackedWidget(this);
    auto* listPage = new QWidget(pages_);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(24, 0, 24, 0);
    listColumn->setSpacing(14);
    listColumn->addWidget(new MiniDesignLabel(QStringLiteral("Encrypted. Private by default."),
                                              MiniDesignText::font(TextStyle::caption, QFont::Medium),
                                              Palette::secondaryText(), listPage));
    search_ = new QLineEdit(listPage);
    search_->setPlaceholderText(QStringLiteral("Search Vault"));
    search_->setAccessibleName(QStringLiteral("Search Vault"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textEdited, this, &NativeVaultView::setQuery);
    listColumn->addWidget(search_);
    chips_ = new QHBoxLayout;
    chips_->setSpacing(8);
    listColumn->addLayout(chips_);
    list_ = new PaintedListView(listPage);
    list_->setAccessibleName(QStringLiteral("Vault items"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setModel(model_);
    list_->setItemDelegate(new VaultRowDelegate(list_));
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { openRow(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    listColumn->addWidget(list_, 1);
    loadingBlock_ = new MiniDesignLoading(QStringLiteral("Loading Vault"), 4, listPage);
    listColumn->addWidget(loadingBlock_);
    errorBlock_ = new QWidget(listPage);
    auto* errorColumn = new QVBoxLayout(errorBlock_);
    notice_ =
        new MiniDesignNotice(QStringLiteral("Vault couldn’t load"), QString(), QStringLiteral("lock"), errorBlock_);
    errorColumn->addWidget(notice_);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { reload(); }, errorBlock_);
    retry_->setAccessibleName(QStringLiteral("Try again"));
    errorColumn->addWidget(retry_);
    listColumn->addWidget(errorBlock_);
    emptyBlock_ = new QWidget(listPage);
    auto* emptyColumn = new QVBoxLayout(emptyBlock_);
    emptyColumn->setContentsMargins(0, 40, 0, 40);
    emptyColumn->setSpacing(22);
    emptyTitle_ = new MiniDesignLabel(QString(), MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                      Palette::primaryText(), emptyBlock_);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyMessage_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                        Palette::secondaryText(), emptyBlock_);
    emptyMessage_->setAlignment(Qt::AlignHCenter);
    addFirst_ = new MiniDesignAction(
        QStringLiteral("Add your first item"), QStringLiteral("plus"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt, [this] { openNewItem(); }, emptyBlock_);
    addFirst_->setAccessibleName(QStringLiteral("Add your first item"));
    addFirst_->setMaximumWidth(250);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyMessage_);
    emptyColumn->addWidget(addFirst_, 0, Qt::AlignHCenter);
    listColumn->addWidget(emptyBlock_);
    filler_ = new QWidget(listPage);
    listColumn->addWidget(filler_, 1);
    pages_->addWidget(readableWidth(listPage, MiniDesignPageLayout::list));
    column->addWidget(pages_, 1);

    // Over everything while the window is not active: nothing of the vault shows in a switcher or
    // a screen grab of the inactive window.
    cover_ = new QWidget(this);
    cover_->setAutoFillBackground(true);
    setPaletteColour(cover_, QPalette::Window, Palette::background());
    cover_->setAccessibleName(QStringLiteral("Vault hidden"));
    cover_->hide();

    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        reset();
        keyedLoad();
    });
    connect(&session_, &VaultSession::phaseChanged, this, [this] {
        syncCover();
        keyedLoad();
    });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, [this] {
        if (pages_->count() == 1)
            refresh();
    });
    refreshRows();
    render();
    syncCover();
}

NativeVaultView::~NativeVaultView()
{
    // The pages hide as the vault goes (an unedited editor says so then): nothing is left to hear it.
    for (int i = 0; i < pages_->count(); ++i)
        disconnect(pages_->widget(i), nullptr, this, nullptr);
}

void NativeVaultView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        if (reopenEdit_ && detail_ && pages_->currentWidget() == detail_)
            openEditor(detail_->item(), NativeVaultTemplate::login);
        else if (reopenNew_ && chooser_ && pages_->currentWidget() == chooser_)
            chooseTemplate(*reopenNew_);
        reopenEdit_ = false;
        reopenNew_.reset();
    }
    keyedLoad();
}

void NativeVaultView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel) && pages_->count() > 1) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NativeVaultView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    cover_->setGeometry(rect());
}

void NativeVaultView::syncCover()
{
    cover_->setGeometry(rect());
    cover_->setVisible(!session_.active());
    if (cover_->isVisible())
        cover_->raise();
}

void NativeVaultView::keyedLoad()
{
    const QString key = session_.token().value_or(QString()) + u':' + QString::number(revision_) + u':'
                        + scenePhaseName(session_.phase());
    if (!keyed_.moveTo(key))
        return;
    if (session_.active())
        load(keyed_.token());
}

void NativeVaultView::refresh()
{
    // The desktop's refresh gesture: a load now, whatever the window's state; the newest load wins.
    load(CancellationToken());
}

void NativeVaultView::reload()
{
    ++revision_;
    keyedLoad();
}

QCoro::Task<> NativeVaultView::load(CancellationToken cancel)
{
    const auto token = session_.token();
    if (!token || !session_.services().client)
        co_return;
    const qint64 own = ++requestID_;
    loading_ = true;
    error_.reset();
    render();
    const QPointer<NativeVaultView> alive(this);
    const auto current = [&] {
        return alive && !cancel.isCancelled() && session_.token() == token && requestID_ == own;
    };
    bool cards = false;
    if (session_.services().cardsAllowed) {
        auto pending = session_.services().cardsAllowed(*token);
        cards = co_await std::move(pending);
    }
    if (!alive)
        co_return;
    if (current()) {
        cardsAllowed_ = cards;
        std::optional<std::vector<NativeVaultItem>> loaded;
        try {
            auto pending = session_.services().client->vaultItems(*token);
            loaded = co_await std::move(pending);
        } catch (...) {
        }
        if (!alive)
            co_return;
        if (current()) {
            if (loaded) {
                items_ = std::move(*loaded);
                keys_.clear();
                for (const auto& item : items_)
                    keys_.push_back(rules_.sortKey(item));
            } else {
                error_ = QStringLiteral("Could not refresh Vault. Please try again.");
            }
            refreshRows();
        }
    }
    if (requestID_ == own)
        loading_ = false;
    render();
}

void NativeVaultView::reset()
{
    ++requestID_;
    items_.clear();
    keys_.clear();
    error_.reset();
    query_.clear();
    search_->clear();
    reopenEdit_ = false;
    reopenNew_.reset();
    while (pages_->count() > 1)
        back();
    refreshRows();
    render();
}

void NativeVaultView::setQuery(const QString& query)
{
    query_ = query;
    refreshRows();
    render();
}

void NativeVaultView::setFilter(const QString& filter)
{
    filter_ = filter;
    refreshRows();
    render();
}

void NativeVaultView::refreshRows()
{
    model_->setRows(&items_, rules_.visible(items_, keys_, query_, filter_, cardsAllowed_));
}

std::optional<MiniAppLoadVisit::Outcome> NativeVaultView::outcome() const
{
    if (loading_)
        return std::nullopt;
    if (error_)
        return MiniAppLoadVisit::Outcome::error;
    return items_.empty() ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
}

void NativeVaultView::render()
{
    // The mini app shows its splash until the screen says how its load went.
    report_.report(this, outcome());
    // Chips follow the card capability.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& id : NativeVaultList::filters(cardsAllowed_)) {
        auto* chip = new QPushButton(NativeVaultList::filterLabel(id), this);
        chip->setCheckable(true);
        chip->setChecked(id == filter_);
        chip->setAccessibleName(chip->text());
        connect(chip, &QPushButton::clicked, this, [this, id] { setFilter(id); });
        chips_->addWidget(chip);
    }
    chips_->addStretch(1);
    const bool empty = model_->rowCount() == 0;
    list_->setVisible(!empty);
    filler_->setVisible(empty);
    loadingBlock_->setVisible(loading_);
    loadingBlock_->titleView()->setText(items_.empty() ? QStringLiteral("Loading Vault")
                                                       : QStringLiteral("Refreshing Vault"));
    errorBlock_->setVisible(error_.has_value());
    if (error_) {
        delete notice_;
        notice_ =
            new MiniDesignNotice(QStringLiteral("Vault couldn’t load"), *error_, QStringLiteral("lock"), errorBlock_);
        static_cast<QVBoxLayout*>(errorBlock_->layout())->insertWidget(0, notice_);
    }
    retry_->setEnabled(!loading_);
    emptyBlock_->setVisible(!loading_ && !error_ && empty);
    emptyTitle_->setText(items_.empty() ? QStringLiteral("Your Vault is ready") : QStringLiteral("No matching items"));
    emptyMessage_->setText(
        items_.empty() ? QStringLiteral("Cards, logins, and the details\nthat matter. All in one private place.")
                       : QStringLiteral("Try another search or filter."));
    addFirst_->setVisible(items_.empty());
    back_->setVisible(pages_->count() > 1);
    add_->setVisible(pages_->count() == 1);
    QWidget* top = pages_->currentWidget();
    title_->setText(pages_->count() == 1 ? QStringLiteral("Vault") : top->accessibleName());
}

void NativeVaultView::push(QWidget* page)
{
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    holdFocus();
    render();
}

void NativeVaultView::holdFocus()
{
    // The control that changed the page went with the page; Escape must still reach the vault, not
    // the mini app's close.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void NativeVaultView::goBack()
{
    if (editor_ && pages_->currentWidget() == editor_) {
        if (editor_->cancelButton()->isEnabled())
            editor_->cancel();
        return;
    }
    back();
}

void NativeVaultView::back()
{
    if (pages_->count() <= 1)
        return;
    QWidget* top = pages_->widget(pages_->count() - 1);
    pages_->removeWidget(top);
    pages_->setCurrentIndex(pages_->count() - 1);
    top->hide();
    if (top == detail_)
        detail_ = nullptr;
    if (top == editor_)
        editor_ = nullptr;
    if (top == chooser_)
        chooser_ = nullptr;
    if (top == contact_)
        contact_ = nullptr;
    // After the signal that asked for it has returned; nested event loops run this too.
    QTimer::singleShot(0, this, [page = QPointer<QWidget>(top)] { delete page.data(); });
    holdFocus();
    render();
}

void NativeVaultView::openRow(int row)
{
    if (row < 0 || size_t(row) >= model_->rows().size() || pages_->count() > 1)
        return;
    const NativeVaultItem& item = items_[size_t(model_->rows()[size_t(row)])];
    openedID_ = item.id;
    auto* page = new NativeVaultDetailView(session_, item, pages_);
    detail_ = page;
    connect(page, &NativeVaultDetailView::changed, this, [this](const std::optional<NativeVaultItem>& changed) {
        NativeVaultList::applyChange(items_, openedID_, changed);
        keys_.clear();
        for (const auto& i : items_)
            keys_.push_back(rules_.sortKey(i));
        refreshRows();
        render();
    });
    connect(page, &NativeVaultDetailView::closeRequested, this, [this] {
        while (pages_->count() > 1)
            back();
    });
    connect(page, &NativeVaultDetailView::editRequested, this,
            [this](const NativeVaultItem& item) { openEditor(item, NativeVaultTemplate::login); });
    connect(page, &NativeVaultDetailView::contactRequested, this, &NativeVaultView::openContact);
    push(page);
}

void NativeVaultView::openContact(const QString& contactID)
{
    if (!detail_ || pages_->currentWidget() != detail_)
        return;
    QWidget* page = nullptr;
    // The contacts feature draws a contact's page; without a session it is empty.
    if (const auto token = session_.token()) {
        if (const FeatureScreens::Factory* factory = FeatureScreens::find(FeatureScreen::contactDetail)) {
            FeatureScreenContext context{.id = contactID,
                                         .route = FeatureRoute{.screen = FeatureScreen::contactDetail,
                                                               .ask = session_.services().onAsk != nullptr,
                                                               .token = true,
                                                               .initialSource = NativeContactSource::quibb},
                                         .token = *token,
                                         .onAsk = session_.services().onAsk};
            page = (*factory)(context, pages_);
        } else {
            page = new PendingScreen(PendingScreen::unavailableText(), pages_);
        }
    }
    if (!page)
        page = new QWidget(pages_);
    page->setAccessibleName(QStringLiteral("Contact"));
    contact_ = page;
    push(page);
}

void NativeVaultView::openEditor(std::optional<NativeVaultItem> existing, NativeVaultTemplate templ)
{
    auto* page = new NativeVaultEditorView(session_, std::move(existing), templ, pages_);
    editor_ = page;
    connect(page, &NativeVaultEditorView::closeRequested, this, &NativeVaultView::back);
    // Its wipe on disappearing would leave an unedited editor changed and without its username, so
    // it goes with the vault instead (deleted once the hiding is over). One with edits stays as left.
    connect(page, &NativeVaultEditorView::leftUntouched, this, [this, page] {
        if (page != editor_ || pages_->currentWidget() != page || isVisible())
            return;
        if (page->model().existing())
            reopenEdit_ = true;
        else
            reopenNew_ = page->model().editorTemplate();
        back();
    });
    connect(page, &NativeVaultEditorView::saved, this, [this](const NativeVaultItem& item) {
        back();
        if (detail_ && pages_->currentWidget() == detail_) {
            detail_->replaceItem(item);
        } else {
            // A new item: the list reads again and brings it.
            while (pages_->count() > 1)
                back();
            reload();
        }
    });
    push(page);
}

void NativeVaultView::openNewItem()
{
    if (pages_->count() > 1)
        return;
    // It scrolls rather than squeeze its heading when the window is short.
    auto* scroll = new QScrollArea(pages_);
    scroll->setAccessibleName(QStringLiteral("Add to Vault"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    chooser_ = scroll;
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(12);
    column->addWidget(new MiniDesignLabel(QStringLiteral("A place for\nyour essentials."),
                                          MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                          Palette::primaryText(), page));
    column->addWidget(new MiniDesignLabel(QStringLiteral("Choose what you’d like to keep safe."),
                                          MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(),
                                          page));
    for (const NativeVaultTemplate templ : NativeVaultTemplate::allCases()) {
        if (templ == NativeVaultTemplate::card && !cardsAllowed_)
            continue;
        auto* tile = new QPushButton(templ.label(), page);
        tile->setAccessibleName(templ.label());
        tile->setMinimumHeight(44);
        connect(tile, &QPushButton::clicked, this, [this, templ] { chooseTemplate(templ); });
        column->addWidget(tile);
    }
    column->addWidget(new MiniDesignLabel(QStringLiteral("Only you can reveal protected details."),
                                          MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), page));
    column->addStretch(1);
    scroll->setWidget(readableWidth(page, MiniDesignPageLayout::form));
    makeSeeThrough(scroll);
    push(scroll);
}

void NativeVaultView::chooseTemplate(NativeVaultTemplate templ)
{
    openEditor(std::nullopt, templ);
}

} // namespace tessary
