/*
 * Builds the calls page: a list with a filter and a search, a pushed page for a saved
 * conversation, and sheets for the keypad and for one phone call. User actions go to the store or
 * the screen, and the store's change signal then updates the widgets along two paths: a queued
 * refresh of the list and an immediate sync of the sheets and the pushed page. Day headers and
 * call rows are painted by a delegate, while the blocks after them are real widgets attached to
 * their model index. Block heights come from those widgets, so the list is laid out again when its
 * width changes or a block appears.
 */
#include "Tessary/features/calls/ui/NativeCallsView.h"

#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/CallsStyle.h"
#include "Tessary/features/calls/ui/CallsSheet.h"
#include "Tessary/features/calls/ui/ConversationCallSheet.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "TessaryCore/calls/CallsRows.h"
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"
#include "Tessary/features/calls/ui/NativePhoneKeypad.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Kind = CallsRows::Kind;

// Gives each row the viewport's width and a height by kind: fixed for the painted kinds, measured
// for the blocks.
QSize callRowSize(const CallsRows& model, QListView& view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto& item = model.item(index.row());
    // As wide as the list now: the option keeps the width the row had when the list was last laid out.
    Q_UNUSED(option);
    const int width = view.viewport()->width();
    if (item.kind == Kind::day)
        return QSize(width, 34);
    // The inset counts twice, for top and bottom. paintCallEntry() takes both off again, which
    // leaves a box 58 high, and its text area loses 3 more at each end, which leaves 52.
    if (item.kind == Kind::row)
        return QSize(width, 2 * CallsStyle::rowVerticalInset + 58);
    // A block whose height depends on its width, such as one with wrapped text, is measured at the
    // width it is about to get. The others give their size hint.
    if (QWidget* widget = view.indexWidget(index))
        return QSize(width, widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height());
    // A block has no widget until the rowsInserted handler has made one. This height holds its
    // place until the queued layout measures it.
    return QSize(width, 60);
}

// Places everything by hand inside `box`, the row less its insets: avatar on the left, chevron on
// the right, and between them a heading with the time beside it and a subtitle below.
void paintCallEntry(QPainter& painter, const QStyleOptionViewItem& option, const CallsRows::Item& item,
                    const std::function<QColor()>& assistantTint)
{
    const QRect box = option.rect.adjusted(CallsStyle::rowSideInset, CallsStyle::rowVerticalInset,
                                           -CallsStyle::rowSideInset, -CallsStyle::rowVerticalInset);
    // Hover and keyboard focus share one highlight, as the list has selection switched off. It is
    // drawn first so that the rest lies on top, and it is measured from the whole row, not from
    // the inset box.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentSoft().current());
        painter.drawRoundedRect(QRectF(option.rect.adjusted(8, 2, -8, -2)), 12, 12);
    }
    const QRectF avatar(box.left(), box.center().y() - CallsStyle::rowAvatar / 2.0, CallsStyle::rowAvatar,
                        CallsStyle::rowAvatar);
    if (item.text.voice) {
        // The assistant's colour blob.
        QRadialGradient glow(avatar.center(), avatar.width() / 2);
        const QColor tint = assistantTint();
        glow.setColorAt(0, tint.lighter(115));
        glow.setColorAt(1, tint);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(avatar);
    } else {
        MiniDesignPerson::paint(painter, avatar, item.text.initials, std::nullopt);
    }
    const double textLeft = avatar.right() + CallsStyle::rowSpacing;
    const double chevron = 16;
    // The text stops 8 short of the chevron. With box.right() at 380 and textLeft at 80, the width
    // is 380 - 16 - 8 - 80 = 276.
    const QRectF text(textLeft, box.top() + 3, box.right() - chevron - 8 - textLeft, box.height() - 6);

    const QFont headingFont = MiniDesignText::font(TextStyle::body, QFont::DemiBold);
    const QFont timeFont = MiniDesignText::font(TextStyle::caption);
    const QFontMetricsF timeMetrics(timeFont);
    // Includes the gap of 12 before the time. In a text area 276 wide, a time 40 wide takes 52 and
    // leaves the heading 224. The time is then drawn from 236 and ends at 276, flush with the
    // area's right edge. Without a time the heading gets the full width.
    const double timeWidth = item.time.isEmpty() ? 0 : timeMetrics.horizontalAdvance(item.time) + 12;
    painter.setFont(headingFont);
    painter.setPen(item.text.missed ? Palette::systemRed().current() : Palette::primaryText().current());
    const QFontMetricsF headingMetrics(headingFont);
    const QRectF heading(text.left(), text.top(), text.width() - timeWidth, headingMetrics.height());
    // Cut with an ellipsis at the heading's own width, so a long name cannot run into the time.
    painter.drawText(heading, Qt::AlignLeft | Qt::AlignVCenter,
                     headingMetrics.elidedText(item.text.heading, Qt::ElideRight, heading.width()));
    if (!item.time.isEmpty()) {
        painter.setFont(timeFont);
        painter.setPen(Palette::secondaryText().current());
        painter.drawText(QRectF(heading.right() + 12, heading.top(), timeWidth, heading.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, item.time);
    }
    const QFont subtitleFont = MiniDesignText::font(TextStyle::subheadline);
    painter.setFont(subtitleFont);
    painter.setPen(Palette::secondaryText().current());
    // Uses the full text width again, since the time stands only beside the heading.
    const QRectF subtitle(text.left(), heading.bottom() + 5, text.width(), QFontMetricsF(subtitleFont).height());
    painter.drawText(subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(subtitleFont).elidedText(item.text.subtitle, Qt::ElideRight, subtitle.width()));
    SystemSymbol::paint(painter, QRectF(box.right() - chevron, box.center().y() - chevron / 2, chevron, chevron),
                        QStringLiteral("chevron.right"), Palette::tertiaryText().current(),
                        SystemSymbol::points(chevron));
}

// Draws the day headers and the call rows; the blocks below them are widgets of their own.
// `assistantTint` gives the assistant's colour, the avatar of a voice row.
void paintCallRow(QPainter* painter, const QStyleOptionViewItem& option, const CallsRows::Item& item,
                  const std::function<QColor()>& assistantTint)
{
    // The other kinds paint nothing here, because the widget set on their index fills the row.
    if (item.kind == Kind::day) {
        painter->setFont(MiniDesignText::font(TextStyle::footnote, QFont::DemiBold));
        painter->setPen(Palette::secondaryText().current());
        painter->drawText(option.rect.adjusted(CallsStyle::rowSideInset, 0, -CallsStyle::rowSideInset, -4),
                          Qt::AlignLeft | Qt::AlignBottom, item.title);
    } else if (item.kind == Kind::row) {
        paintCallEntry(*painter, option, item, assistantTint);
    }
}

// A list of one column lays its rows out only when they change: a new width lays them out again, so rows and
// blocks are as wide as the list, never cut at its edge.
class RelayoutOnWidth : public QObject {
public:
    // The list is the parent, so the filter is destroyed with it and the caller need not keep a
    // pointer. It watches the viewport because that is the width callRowSize() reads.
    explicit RelayoutOnWidth(QListView* list) : QObject(list), list_(list)
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A change of height alone is skipped, since row sizes depend on the width only. The type
        // is tested first, which is what makes the cast to QResizeEvent valid. The layout is
        // queued so that it runs after the resize has been handled, not in the middle of it.
        if (event->type() == QEvent::Resize
            && static_cast<QResizeEvent*>(event)->oldSize().width()
                   != static_cast<QResizeEvent*>(event)->size().width())
            QMetaObject::invokeMethod(list_, &QListView::doItemsLayout, Qt::QueuedConnection);
        // The event is passed on, so the view still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QListView* list_;
};

} // namespace

// Builds the list page first and the conversation page second, then connects the store and fills
// the list. The screen and its store are not owned and must outlive the view.
NativeCallsView::NativeCallsView(CallsScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), store_(&screen.store())
{
    model_ = new CallsRows(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    auto* listPage = new QWidget(pages_);
    auto* layout = flatColumn(listPage, 0);

    // The bar: the title and, at its trailing end, the keypad and the live call. In a window's navigation
    // stack the window's bar shows them instead.
    setWindowTitle(QStringLiteral("Calls"));
    auto* bar = new QWidget(listPage);
    bar_ = bar;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 10, 12, 4);
    auto* title =
        new MiniDesignLabel(QStringLiteral("Calls"), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                            Palette::primaryText(), bar);
    barLayout->addWidget(title);
    barLayout->addStretch(1);
    // The two buttons have a container of their own so that joinWindowBar() can hand them to the
    // window's bar as one item and hide what is left of this one.
    barItems_ = new QWidget(bar);
    auto* items = new QHBoxLayout(barItems_);
    items->setContentsMargins(0, 0, 0, 0);
    auto* keypad = new QPushButton(barItems_);
    keypad->setFlat(true);
    setSymbolIcon(keypad, QStringLiteral("circle.grid.3x3.fill"), Palette::primaryText(), SystemSymbol::points(18));
    keypad->setAccessibleName(QStringLiteral("Keypad"));
    keypad->setToolTip(QStringLiteral("Keypad"));
    connect(keypad, &QPushButton::clicked, this, &NativeCallsView::pressKeypad);
    auto* live = new QPushButton(barItems_);
    live->setFlat(true);
    setSymbolIcon(live, QStringLiteral("phone.badge.waveform"), Palette::primaryText(), SystemSymbol::points(18));
    connect(live, &QPushButton::clicked, this, &NativeCallsView::pressStartLive);
    // Kept because takeAssistant() names this button after the assistant. It has to be set before
    // the call to takeAssistant() below.
    live_ = live;
    items->addWidget(keypad);
    items->addWidget(live);
    barLayout->addWidget(barItems_);
    layout->addWidget(bar);

    // The call type.
    auto* segments = new QWidget(listPage);
    auto* segmentLayout = paddedRow(segments, {20, 8, 20, 8}, 0);
    segments->setAccessibleName(QStringLiteral("Call type"));
    filter_ = new QButtonGroup(this);
    filter_->setExclusive(true);
    // The first string is the label. The second is stored in the button's "filter" property, which
    // is sent to the store on a click and compared with the store's filter in refreshList(), so
    // both must use the same values.
    const std::pair<const char*, const char*> kinds[] = {{"All", "all"}, {"Phone", "phone"}, {"Live", "live"}};
    for (const auto& [label, value] : kinds) {
        auto* button = new QPushButton(QString::fromLatin1(label), segments);
        button->setCheckable(true);
        button->setChecked(QLatin1String(value) == QLatin1String("all"));
        button->setProperty("filter", QString::fromLatin1(value));
        button->setCursor(Qt::PointingHandCursor);
        filter_->addButton(button);
        segmentLayout->addWidget(button, 1);
    }
    // buttonClicked comes from clicks and not from setChecked(), so refreshList() can set the
    // checked button without sending a filter back to the store.
    connect(filter_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { store_->setFilter(button->property("filter").toString()); });
    layout->addWidget(readableWidth(segments, MiniDesignPageLayout::form));

    search_ = new QLineEdit(listPage);
    search_->setPlaceholderText(QStringLiteral("Search calls"));
    search_->setClearButtonEnabled(true);
    // textChanged also fires when setText() changes the text from code, which is why refreshList()
    // sets it only if it differs from the store's query.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { store_->setQuery(text); });
    auto* searchRow = new QWidget(listPage);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(20, 4, 20, 8);
    searchLayout->addWidget(search_);
    layout->addWidget(readableWidth(searchRow, MiniDesignPageLayout::list));

    list_ = new QListView(listPage);
    list_->setModel(model_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // The rows and blocks follow the column's width as the window narrows or widens.
    new RelayoutOnWidth(list_);
    list_->setMouseTracking(true);
    makeSeeThrough(list_);
    auto size = [this](const QStyleOptionViewItem& option, const QModelIndex& index) {
        return callRowSize(*model_, *list_, option, index);
    };
    auto paint = [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
        paintCallRow(painter, option, model_->item(index.row()), [this] { return screen_.assistantTint(); });
    };
    list_->setItemDelegate(new KitRowPainter(std::move(size), std::move(paint), list_));
    const auto open = [this](const QModelIndex& index) {
        // Day headers and blocks carry no call to open, so a click on them does nothing here.
        if (index.isValid() && model_->item(index.row()).kind == Kind::row)
            store_->open(model_->item(index.row()).row);
    };
    connect(list_, &QListView::clicked, this, open);
    connect(list_, &QListView::activated, this, open);
    // Connected after setModel(), so the view's own handler for inserted rows runs first and knows
    // the rows when widgets are set on them. It must also come before the first refreshNow(), or
    // the blocks of the first fill would get no widgets.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        bool made = false;
        for (int row = first; row <= last; ++row) {
            // Null for day headers and call rows, which stay painted.
            if (QWidget* widget = makeBlock(row)) {
                list_->setIndexWidget(model_->index(row), widget);
                made = true;
            }
        }
        // A block is as tall as its widget: the rows are laid out again once it exists.
        if (made)
            QMetaObject::invokeMethod(list_, &QListView::doItemsLayout, Qt::QueuedConnection);
    });
    layout->addWidget(readableWidth(list_, MiniDesignPageLayout::list), 1);
    pages_->addWidget(listPage);

    livePage_ = new QWidget(pages_);
    auto* liveLayout = new QVBoxLayout(livePage_);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    auto* back = kitBackButton(QStringLiteral("Calls"), livePage_);
    liveBack_ = back;
    connect(back, &QAbstractButton::clicked, this, [this] { store_->closeLive(); });
    liveLayout->addWidget(back, 0, Qt::AlignLeft);
    // Second in the stack. The list page must remain at index 0, because syncPresentations()
    // returns to it by that number.
    pages_->addWidget(livePage_);

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { screen_.refresh(); });

    connect(&screen_, &CallsScreen::assistantChanged, this, &NativeCallsView::takeAssistant);
    // The signal reports only later changes, so the name the assistant has now is read once here.
    takeAssistant();

    connect(store_, &CallsStore::changed, this, [this] {
        scheduleRefresh();
        syncPresentations();
    });
    // Called directly and not through scheduleRefresh(), so the list is filled before the
    // constructor returns.
    refreshNow();
}

NativeCallsView::~NativeCallsView() = default;

void NativeCallsView::takeAssistant()
{
    const QString name = screen_.assistantName();
    live_->setAccessibleName(QStringLiteral("Call ") + name);
    live_->setToolTip(QStringLiteral("Call ") + name);
}

void NativeCallsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    joinWindowBar();
    screen_.setShown(true);
}

// Moves the keypad and live buttons into the navigation stack's bar if the view sits in one. It is
// tried at every show, as the view may have been built before it was placed in a stack.
void NativeCallsView::joinWindowBar()
{
    NavigationStack* navigation = NavigationStack::of(this);
    // Without a stack the page keeps its own bar. Once `windowBar_` is set, later shows change
    // nothing.
    if (!navigation || windowBar_)
        return;
    windowBar_ = navigation;
    navigation->setTrailingItem(this, barItems_);
    bar_->hide();
    liveBack_->hide();
    // A conversation may already be open at this point. syncPresentations() could not give the bar
    // its back action then, because `windowBar_` was still null.
    if (store_->selectedLive())
        navigation->setInnerPage(this, {.back = [this] { store_->closeLive(); }});
}

void NativeCallsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    screen_.setShown(false);
}

void NativeCallsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

void NativeCallsView::pressKeypad()
{
    store_->setKeypad(true);
}

void NativeCallsView::pressStartLive()
{
    screen_.startLive();
}

NativePhoneKeypad* NativeCallsView::keypad() const
{
    // Null while no keypad sheet is open, and also if the sheet's content is not a keypad.
    return keypadSheet_ ? qobject_cast<NativePhoneKeypad*>(keypadSheet_->content()) : nullptr;
}

void NativeCallsView::scheduleRefresh()
{
    // Several changes in one turn of the event loop make one new list.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { refreshNow(); }, Qt::QueuedConnection);
}

void NativeCallsView::refreshNow()
{
    // Cleared before the work, so a change that arrives while the list or the outcome is being
    // updated queues another refresh and is not lost.
    refreshPending_ = false;
    refreshList();
    outcome_.report(this, store_->outcome());
}

void NativeCallsView::refreshList()
{
    // One reading of the clock and one time zone serve the whole refresh. Blocks inserted by this
    // call get their widgets at once, through the rowsInserted handler, so the loop below already
    // finds them.
    model_->refresh(*store_, screen_.clock().now(), QTimeZone::systemTimeZone());
    // The blocks, after the rows, follow the state they show.
    for (int row = model_->rowCount() - 1; row >= 0; --row) {
        const auto& item = model_->item(row);
        // The loop runs from the end and the blocks come last, so the first header or call row it
        // meets ends it, and a long history is not walked.
        if (item.kind == Kind::day || item.kind == Kind::row)
            break;
        QWidget* widget = list_->indexWidget(model_->index(row));
        if (!widget)
            continue;
        // Blocks without a button simply give an empty list. The load-more button shows that it is
        // busy, while the retry buttons are disabled, so a second retry cannot be pressed during a
        // load.
        for (auto* action : widget->findChildren<MiniDesignAction*>()) {
            if (item.kind == Kind::loadMore)
                action->setBusy(store_->loading());
            else
                action->setEnabled(!store_->loading());
        }
    }
    // In an exclusive group the checked button ignores setChecked(false). What moves the mark is
    // setChecked(true) on the button that matches, which unchecks the old one.
    for (QAbstractButton* button : filter_->buttons())
        button->setChecked(button->property("filter").toString() == store_->filter());
    // While the user types, the two already agree and the field is left alone. Setting the text
    // regardless would move the cursor to the end.
    if (search_->text() != store_->query())
        search_->setText(store_->query());
}

// Finds a block's widget by its row key. The result is null for an unknown key and also for a
// painted row, which has no widget.
QWidget* NativeCallsView::block(const QString& key) const
{
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->item(row).key == key)
            return list_->indexWidget(model_->index(row));
    return nullptr;
}

// Makes the widget for a block. It is created without a parent, because setIndexWidget() hands it
// to the list, which then owns it. A caller that does not pass it on would have to delete it.
QWidget* NativeCallsView::makeBlock(int row)
{
    const auto& item = model_->item(row);
    const auto errorBlock = [this](const QString& message) {
        auto* box = new QWidget;
        auto* layout = paddedColumn(box, {20, 8, 20, 8}, 16);
        layout->addWidget(new MiniDesignNotice(QStringLiteral("Calls couldn\u2019t refresh"), message,
                                               QStringLiteral("exclamationmark.circle"), box));
        auto* retry = new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { store_->retry(); }, box);
        // Only the starting state. refreshList() keeps the button in step with the store
        // afterwards.
        retry->setEnabled(!store_->loading());
        layout->addWidget(retry);
        return box;
    };
    switch (item.kind) {
    case Kind::day:
    case Kind::row: return nullptr;
    case Kind::loading: return new MiniDesignLoading(QStringLiteral("Loading your calls"), 4);
    case Kind::refreshing: {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(20, 8, 20, 8);
        layout->addWidget(new ProgressSpinner(16, Palette::secondaryText(), box));
        layout->addWidget(new MiniDesignLabel(QStringLiteral("Refreshing your calls\u2026"),
                                              MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), box),
                          1);
        return box;
    }
    case Kind::phoneError: return errorBlock(QStringLiteral("Couldn\u2019t load your phone calls."));
    case Kind::voiceError:
        return errorBlock(QStringLiteral("Couldn\u2019t load your conversations with ") + store_->assistantName()
                          + u'.');
    case Kind::empty: {
        const bool searching = !store_->query().isEmpty();
        QFont titleFont = MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
        return new MiniDesignEmpty(
            QStringLiteral("phone"),
            searching ? QStringLiteral("No matching calls") : QStringLiteral("Your calls will appear here"),
            searching ? QStringLiteral("Try a name, phone number, or another search.")
                      : QStringLiteral("Call your assistant or ask it to make a call, then revisit it here."),
            std::nullopt, titleFont);
    }
    case Kind::loadMore: {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(20, 8, 20, 8);
        layout->addWidget(new MiniDesignAction(
            QStringLiteral("Load more calls"), std::nullopt, MiniDesignActionKind::secondary, store_->loading(),
            std::nullopt, std::nullopt, [this] { screen_.more(); }, box));
        return box;
    }
    }
    // Every case above returns, so only a value without a case gets here. With no default label, a
    // compiler can warn when a new kind is left out.
    return nullptr;
}

// Compares what the store wants open with what is open and makes up the difference, so running it
// again with nothing changed opens and closes nothing. The store decides: the handlers set up here
// write to it and leave these pointers alone.
void NativeCallsView::syncPresentations()
{
    // The keypad sheet.
    if (store_->keypad() && !keypadSheet_) {
        keypadSheet_ = new CallsSheet(QStringLiteral("Keypad"), QStringLiteral("Done"), QString(), this);
        // The keypad starts with the recipient the store holds and writes each edit back, so a
        // half-typed number is there again when a new sheet is made.
        auto* pad = new NativePhoneKeypad(
            store_->recipient(), [this](const QString& text) { store_->setRecipient(text); },
            [this](const QuibbHandoff& handoff) {
                // The keypad is marked closed before the handoff goes to the screen, so whatever
                // the screen opens in answer does not find it still wanted.
                store_->setKeypad(false);
                screen_.ask(handoff);
            },
            screen_.assistantName());
        keypadSheet_->setContent(pad);
        pad->setFocus();
        connect(keypadSheet_, &CallsSheet::dismissRequested, this, [this] { store_->setKeypad(false); });
    } else if (!store_->keypad() && keypadSheet_) {
        keypadSheet_->dismiss();
        // Cleared at once, even if the old sheet is still on its way out, so that the next request
        // for the keypad builds a new one.
        keypadSheet_ = nullptr;
    }

    // The call sheet, full screen.
    const std::optional<ConversationCallDestination> selected = store_->selectedPhone();
    if (selected && !callSheet_) {
        callSheet_ = screen_.presentCall(*selected, this);
        // The sheet can close without the store having asked for it. Without this call,
        // selectedPhone() would go on naming a call that is no longer shown.
        connect(callSheet_, &CallsSheet::dismissed, this, [this] { store_->closeCall(); });
    } else if (!selected && callSheet_) {
        callSheet_->dismiss();
        callSheet_ = nullptr;
    }

    // The saved conversation, pushed.
    const std::optional<QString>& live = store_->selectedLive();
    // Comparing ids covers a move straight from one conversation to another: if the page shows "a"
    // and the store selects "b", the page is replaced. The same id leaves it untouched, so
    // unrelated store changes do not rebuild it.
    if (live && (!liveDetail_ || liveDetail_->id() != *live)) {
        // For the first conversation there is nothing to remove, and deleting a null pointer does
        // nothing.
        delete liveDetail_;
        liveDetail_ = screen_.liveDetail(*live, livePage_);
        livePage_->layout()->addWidget(liveDetail_);
        pages_->setCurrentWidget(livePage_);
    } else if (!live && liveDetail_) {
        // The list page is brought forward before the detail goes, so the emptied conversation
        // page is not left on show.
        pages_->setCurrentIndex(0);
        delete liveDetail_;
    }
    // The window's bar goes back from the saved conversation, as the page's own back control does elsewhere.
    if (windowBar_) {
        if (live)
            windowBar_->setInnerPage(this, {.back = [this] { store_->closeLive(); }});
        else
            windowBar_->clearInnerPage(this);
    }
}

} // namespace tessary
