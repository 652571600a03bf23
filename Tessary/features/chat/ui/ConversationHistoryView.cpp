/*
 * Shows a chat timeline as a hand-painted list whose rows start with estimated heights and are
 * measured as they come on screen. Model signals update the heights, a Fenwick tree over them
 * answers position queries, and paintEvent lays out the visible rows before it draws them and
 * decides what to animate. Pictures and link previews load asynchronously and raise a shared
 * revision when they land, which makes cached layouts stale. Scrolling decisions come from the
 * anchoring object; the view carries them out by pinning the end or running an animation. Clicks
 * go from a point to a row, to a hit, to a callback.
 */
#include "Tessary/features/chat/ui/ConversationHistoryView.h"

#include "Tessary/features/chat/ChatStyle.h"
#include "Tessary/features/chat/ui/ConversationDecoration.h"
#include "Tessary/features/chat/ui/ConversationHistoryAccessible.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/SafeLink.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEventLoop>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

using Hit = ConversationRowLayout::Hit;
using Scroll = ConversationScrollAnchoring::Scroll;

constexpr double spacing = ChatStyle::rowSpacing;
// Caps the measure-and-move loop of layOutVisibleRows, since real heights can bring further
// unmeasured rows on screen.
constexpr int layoutPasses = 8;
constexpr int scrollAnimationMs = 250;
// Bubble pictures are decoded for a screen of up to twice the point density.
constexpr double imageDensity = 2;
constexpr int dragExportDeadlineMs = 120000;

int lowbit(int i)
{
    // The lowest set bit of i: 6 gives 2, 8 gives 8. In the height tree it is the number of rows
    // that entry i sums.
    return i & -i;
}

QSize bubbleImageSize()
{
    return QSize(int(820 * imageDensity), int(ChatStyle::imageMaxHeight * imageDensity));
}

// The round "scroll to latest" button over the bottom of the list.
class ScrollToLatestButton : public QAbstractButton {
public:
    explicit ScrollToLatestButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(ChatStyle::scrollButtonSide, ChatStyle::scrollButtonSide);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(tr("Scroll to latest messages"));
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 1, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 26));
        // The shadow is the circle moved down 2 and grown by 1 all round, spanning 1 to 43 across
        // and 2 to 44 down. It goes first so that the circle covers its middle.
        p.drawEllipse(circle.translated(0, 2).adjusted(-1, -1, 1, 1));
        p.setBrush(Palette::background().current());
        p.setPen(QPen(Palette::separator().current(), 1));
        p.drawEllipse(circle);
        SystemSymbol::paint(p, circle, QStringLiteral("arrow.down"), Palette::primaryText().current(), 18);
    }
};

// The payload of a file dragged out of the chat: the receiver asks for the file when it takes the
// drop, and only then is it downloaded and written (see ConversationFileDrag).
class FileDragData : public QMimeData {
public:
    FileDragData(ConversationFileDrag drag, ConversationFileDrag::Download download)
        : drag_(std::move(drag)), download_(std::move(download))
    {
    }

    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& type) const override { return type == u"text/uri-list"; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != u"text/uri-list")
            return {};
        // The outcome is kept, an empty path for failure included, so a receiver that asks twice
        // does not start a second export.
        if (!exported_) {
            // The drop target waits for its data; the export runs on a local loop, bounded in time.
            // Its state lives on the heap: an export that outlasts the wait writes nowhere here.
            struct Export {
                bool done = false;
                QString path;
                QEventLoop* loop = nullptr;
            };
            auto state = std::make_shared<Export>();
            QEventLoop loop;
            state->loop = &loop;
            // The lambda captures nothing and takes its inputs by value: the coroutine frame owns
            // its parameters, while captures would die with the temporary lambda at the end of
            // this statement.
            [](ConversationFileDrag drag, ConversationFileDrag::Download download,
               std::shared_ptr<Export> state) -> QCoro::Task<> {
                QString path;
                try {
                    auto exporting = drag.exportFile(std::move(download));
                    path = co_await std::move(exporting);
                } catch (...) {
                    path.clear();
                }
                state->path = path;
                state->done = true;
                if (state->loop)
                    state->loop->quit();
            }(drag_, download_, state);
            // QCoro tasks start at once, so an export that needs no waiting is already done here
            // and the loop is not entered; otherwise the two-minute timer or the finished export
            // ends it.
            if (!state->done) {
                QTimer::singleShot(dragExportDeadlineMs, &loop, &QEventLoop::quit);
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            }
            // The loop is a local about to be destroyed; a late export finds null and skips the
            // quit.
            state->loop = nullptr;
            // An export still running is withdrawn; it writes nothing.
            drag_.scope->deactivate();
            exported_ = state->done ? state->path : QString();
        }
        if (exported_->isEmpty())
            return {};
        return QVariantList{QVariant(QUrl::fromLocalFile(*exported_))};
    }

private:
    ConversationFileDrag drag_;
    ConversationFileDrag::Download download_;
    mutable std::optional<QString> exported_;
};

// Takes the value; true when it differs from the one held.
template <typename T>
bool replaced(T& slot, const T& value)
{
    if (slot == value)
        return false;
    slot = value;
    return true;
}

} // namespace

ConversationHistoryView::ConversationHistoryView(ConversationTimelineRows* model, Services services,
                                                 Callbacks callbacks, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), services_(std::move(services)), callbacks_(std::move(callbacks))
{
    // Before anything else: setting the widget up already asks for its accessible interface,
    // and the first one made is the one kept.
    ConversationHistoryAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(tr("Conversation"));

    scrollButton_ = new ScrollToLatestButton(this);
    scrollButton_->hide();
    connect(scrollButton_, &QAbstractButton::clicked, this,
            [this] { apply(ConversationScrollAnchoring::scrollToLatest(reduceMotion_)); });

    frameTimer_.setInterval(ChatStyle::indicatorFrameMs);
    // Each tick repaints the area the last paint found moving; that paint works the area out
    // again, and updateAnimation stops the timer once it is empty.
    connect(&frameTimer_, &QTimer::timeout, this, [this] { viewport()->update(animatedArea_); });
    clock_.start();

    scrollAnimation_.setDuration(scrollAnimationMs);
    scrollAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    scrollAnimation_.setStartValue(0.0);
    scrollAnimation_.setEndValue(1.0);
    connect(&scrollAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The end is read again on each tick because it moves as rows are measured. From 200
        // towards 1000, halfway gives 600; should the end grow to 1200, the same moment gives 700.
        const double target = maxOffset();
        setOffset(animationStart_ + (target - animationStart_) * value.toDouble());
        viewport()->update();
    });

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Values written by syncScrollBar are ignored here. Anything else counts as the reader
        // scrolling, which ends a running animation and gives up a pending pin to the end.
        if (syncingBar_)
            return;
        scrollAnimation_.stop();
        pinEnd_ = false;
        offset_ = value;
        viewport()->update();
    });

    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Rows added at the end leave earlier positions alone, so cached layouts stay and the tree
        // grows in place. Elsewhere, later rows get new indexes: the tree is rebuilt and the
        // layouts, keyed by row, are dropped.
        const bool append = first == int(heights_.size());
        if (append) {
            for (int row = first; row <= last; ++row)
                appendHeight(ConversationRowLayout::estimate(model_->row(row), columnWidth()));
        } else {
            std::vector<double> added;
            for (int row = first; row <= last; ++row)
                added.push_back(ConversationRowLayout::estimate(model_->row(row), columnWidth()));
            heights_.insert(heights_.begin() + first, added.begin(), added.end());
            resetHeights();
            layouts_.clear();
        }
        rowsRestructured();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        const bool atEnd = last == int(heights_.size()) - 1;
        heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
        if (atEnd) {
            // A tree entry sums rows up to its own position and none after it, so cutting off the
            // tail leaves the remaining entries correct.
            tree_.resize(heights_.size() + 1);
            for (int row = first; row <= last; ++row)
                layouts_.remove(row);
        } else {
            resetHeights();
            layouts_.clear();
        }
        rowsRestructured();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        layouts_.clear();
        heights_.clear();
        for (int row = 0; row < model_->rowCount(); ++row)
            heights_.push_back(ConversationRowLayout::estimate(model_->row(row), columnWidth()));
        resetHeights();
        rowsRestructured();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // Comes first because it may pin the end, and rowsTouched then takes its
                // full-repaint path.
                newestMaybeChanged();
                rowsTouched(topLeft.row(), bottomRight.row());
            });
    connect(model_, &ConversationTimelineRows::lastMessageChanged, this, &ConversationHistoryView::lastMessageChanged);

    heights_.reserve(size_t(model_->rowCount()));
    for (int row = 0; row < model_->rowCount(); ++row)
        heights_.push_back(ConversationRowLayout::estimate(model_->row(row), columnWidth()));
    resetHeights();
}

ConversationHistoryView::~ConversationHistoryView()
{
    linkLoads_.cancel();
    withdrawDragScopes({});
    // These interfaces were registered by hand under an id, so they are deleted by hand too.
    for (const unsigned id : std::as_const(accessibleRows_))
        QAccessible::deleteAccessibleInterface(id);
    dropCardInterfaces();
}

// ---- accessibility ----

void ConversationHistoryView::setAssistantName(const QString& name)
{
    assistantName_ = name;
}

QString ConversationHistoryView::accessibleRowText(int row) const
{
    if (row < 0 || row >= model_->rowCount())
        return {};
    using Kind = ConversationTimelineRows::Kind;
    const ConversationTimelineRows::Row r = model_->row(row);
    switch (r.kind) {
    case Kind::message:
        // A user's message reads as "You: Hello"; other roles are announced under the assistant's
        // name.
        return (r.message->role == u"user" ? tr("You") : assistantName_) + QStringLiteral(": ")
               + r.message->copyableText();
    case Kind::working: return tr("%1 is working").arg(assistantName_);
    default: return model_->data(model_->index(row), Qt::AccessibleTextRole).toString();
    }
}

QString ConversationHistoryView::accessibleRowHint(int row) const
{
    if (row < 0 || row >= model_->rowCount())
        return {};
    return model_->kind(row) == ConversationTimelineRows::Kind::earlierDownload ? tr("Open attachment") : QString();
}

unsigned ConversationHistoryView::accessibleRowID(int row, const std::function<unsigned(int)>& make)
{
    auto it = accessibleRows_.find(row);
    // make runs once per row until rowsRestructured clears the ids, so assistive technology keeps
    // meeting the same object for the same row.
    if (it == accessibleRows_.end())
        it = accessibleRows_.insert(row, make(row));
    return it.value();
}

std::vector<ConversationHistoryView::AccessibleCard> ConversationHistoryView::accessibleCards(int row)
{
    std::vector<AccessibleCard> cards;
    if (row < 0 || row >= model_->rowCount())
        return cards;
    // Asking about a row off screen lays it out on the spot. The order of the cards follows the
    // layout's parts, and that order is the index used by accessibleCardID and activateCard.
    const ConversationRowLayout& layout = layoutFor(row);
    const QPointF origin = rowRect(row).topLeft();
    for (const ConversationRowLayout::Part& part : layout.parts) {
        using Kind = ConversationRowLayout::Part::Kind;
        if (part.kind != Kind::vaultCard && part.kind != Kind::setupCard)
            continue;
        const QRect local = part.rect.translated(origin).toAlignedRect();
        cards.push_back({part.title, QRect(viewport()->mapToGlobal(local.topLeft()), local.size()), part.url});
    }
    return cards;
}

unsigned ConversationHistoryView::accessibleCardID(int row, int card, const std::function<unsigned(int, int)>& make)
{
    const QPair<int, int> key(row, card);
    auto it = accessibleCards_.find(key);
    if (it == accessibleCards_.end())
        it = accessibleCards_.insert(key, make(row, card));
    return it.value();
}

void ConversationHistoryView::activateCard(int row, int card)
{
    const std::vector<AccessibleCard> cards = accessibleCards(row);
    if (card >= 0 && card < int(cards.size()) && callbacks_.openURL)
        callbacks_.openURL(cards[size_t(card)].url);
}

void ConversationHistoryView::dropCardInterfaces()
{
    for (const unsigned id : std::as_const(accessibleCards_))
        QAccessible::deleteAccessibleInterface(id);
    accessibleCards_.clear();
}

// Runs after rows were inserted, removed or reset, when heights and tree must already match the
// model, since the scroll range and any automatic scroll are computed from them here.
void ConversationHistoryView::rowsRestructured()
{
    // Row interfaces name rows by position; positions moved, so they go.
    for (const unsigned id : std::as_const(accessibleRows_))
        QAccessible::deleteAccessibleInterface(id);
    accessibleRows_.clear();
    dropCardInterfaces();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    newestMaybeChanged();
    syncScrollBar();
    viewport()->update();
}

// ---- heights ----

void ConversationHistoryView::resetHeights()
{
    const int n = int(heights_.size());
    // Builds a Fenwick tree in one pass: each entry, once complete, is added to the next entry
    // that contains it. With height plus spacing of 10, 20, 30 and 40, entries 1 to 4 become 10,
    // 30, 30 and 100.
    tree_.assign(size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        tree_[size_t(i)] += heights_[size_t(i - 1)] + spacing;
        const int j = i + lowbit(i);
        if (j <= n)
            tree_[size_t(j)] += tree_[size_t(i)];
    }
}

void ConversationHistoryView::setHeight(int row, double height)
{
    // Adds just the difference along the chain of entries that include this row. In a four-row
    // tree, changing row 0 touches entries 1, 2 and 4.
    const double delta = height - heights_[size_t(row)];
    if (delta == 0)
        return;
    heights_[size_t(row)] = height;
    for (int i = row + 1; i < int(tree_.size()); i += lowbit(i))
        tree_[size_t(i)] += delta;
}

double ConversationHistoryView::prefix(int rows) const
{
    // Sums the heights of the leading rows, spacing included, by clearing the lowest set bit at
    // each step. With rows of 10, 20, 30 and 40, prefix(3) is entry 3 plus entry 2, 30 + 30 = 60.
    double sum = 0;
    for (int i = rows; i > 0; i -= lowbit(i))
        sum += tree_[size_t(i)];
    return sum;
}

void ConversationHistoryView::appendHeight(double height)
{
    heights_.push_back(height);
    // The new entry has to cover lowbit(i) rows, the new one and those just before it, which the
    // two prefixes supply. Appending 40, spacing included, after 10, 20 and 30 gives 40 + 60 - 0 =
    // 100, as resetHeights would.
    const int i = int(heights_.size());
    tree_.push_back(height + spacing + prefix(i - 1) - prefix(i - lowbit(i)));
}

double ConversationHistoryView::topPadding() const
{
    return ChatStyle::columnVerticalPadding + topInset_;
}

double ConversationHistoryView::rowTop(int row) const
{
    return topPadding() + prefix(row);
}

double ConversationHistoryView::contentHeight() const
{
    // prefix counts spacing after the last row too, so that gap lies between it and the end
    // marker.
    return topPadding() + prefix(int(heights_.size())) + ChatStyle::endMarkerHeight + ChatStyle::columnVerticalPadding;
}

double ConversationHistoryView::maxOffset() const
{
    // Rounded up so that the scroll bar's whole numbers reach the very end: 1000.3 of content in a
    // 600-high viewport gives 401.
    return std::max(0.0, std::ceil(contentHeight() - viewport()->height()));
}

QRectF ConversationHistoryView::rowRect(int row) const
{
    // Centres the column in the viewport; the result is in viewport coordinates, so y is negative
    // for a row partly scrolled off the top.
    const double x = (viewport()->width() - contentWidth_) / 2 + ChatStyle::columnSidePadding;
    return QRectF(x, rowTop(row) - offset_, columnWidth(), heights_[size_t(row)]);
}

int ConversationHistoryView::rowAt(double y) const
{
    const int n = int(heights_.size());
    if (n == 0)
        return -1;
    // Descends the tree by halving steps to find how many whole rows fit before y. With rows of
    // 10, 20, 30 and 40 and 35 left, step 4 fails (100), step 2 passes (30, leaving 5) and step 1
    // fails (30), giving row 2.
    double remaining = y - topPadding();
    if (remaining < 0)
        return 0;
    int position = 0;
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (position + step <= n && tree_[size_t(position + step)] <= remaining) {
            position += step;
            remaining -= tree_[size_t(position)];
        }
    }
    // A point past the last row gives the last row, and the gap under a row belongs to the row
    // above it, so callers that need a true hit check rowRect too.
    return std::min(position, n - 1);
}

double ConversationHistoryView::columnWidth() const
{
    return std::max(1.0, contentWidth_ - 2 * ChatStyle::columnSidePadding);
}

void ConversationHistoryView::visibleRows(int& first, int& last) const
{
    // Both ends are inclusive, and both are -1 when there are no rows.
    first = rowAt(offset_);
    last = rowAt(offset_ + viewport()->height());
}

// ---- layout ----

ConversationRowContext ConversationHistoryView::rowContext()
{
    ConversationRowContext context;
    context.texts = &texts_;
    context.isCheckingDelivery = checkingDelivery_;
    context.openingFileURL = openingFileURL_;
    context.isLoadingOlder = loadingOlder_;
    context.imagePreview = [this](const QString& url) { return imagePreview(url); };
    context.localImage = [this](const ConversationPreparedImage& image) { return localImage(image); };
    context.browserFinished = [this](const ConversationBrowser& browser) { return model_->browserFinished(browser); };
    // The time is captured once, so day headers asked for during one layout agree even if midnight
    // passes meanwhile.
    context.dayHeader = [this, now = context.now](int row) { return model_->dayHeader(row, now); };
    context.linkPreview = [this](const QUrl& link) { return linkPreview(link); };
    return context;
}

ConversationRowLayout& ConversationHistoryView::layoutFor(int row)
{
    const quint64 revision = model_->revision(row);
    const double width = columnWidth();
    CachedLayout& cached = layouts_[row];
    // A layout is reused while row revision, column width and image revision all match. The last
    // stands for more than pictures: link previews, the opening file, delivery checks and the
    // older-history state raise it too.
    if (cached.revision != revision || cached.width != width || cached.images != imageRevision_) {
        cached.layout = ConversationRowLayout::make(model_->row(row), row, width, rowContext());
        cached.revision = revision;
        cached.width = width;
        cached.images = imageRevision_;
        ++rowLayouts_;
    }
    return cached.layout;
}

void ConversationHistoryView::layOutVisibleRows()
{
    if (heights_.empty()) {
        offset_ = 0;
        syncScrollBar();
        geometryChanged();
        return;
    }
    // The first row on screen keeps its place while rows around it are measured.
    std::optional<std::pair<int, double>> anchor;
    if (!pinEnd_) {
        const int top = rowAt(offset_);
        // Stores the row at the top and its distance from the viewport's edge: a row starting at
        // 500 with an offset of 520 is kept at -20.
        anchor = std::make_pair(top, rowTop(top) - offset_);
    }
    for (int pass = 0; pass < layoutPasses; ++pass) {
        if (pinEnd_)
            offset_ = maxOffset();
        offset_ = std::clamp(offset_, 0.0, maxOffset());
        int first = 0;
        int last = 0;
        visibleRows(first, last);
        bool changed = false;
        for (int row = first; row <= last; ++row) {
            const double height = layoutFor(row).height;
            if (height != heights_[size_t(row)]) {
                setHeight(row, height);
                changed = true;
            }
        }
        if (anchor && anchor->first < int(heights_.size()))
            offset_ = std::clamp(rowTop(anchor->first) - anchor->second, 0.0, maxOffset());
        // A pass that measured nothing new ends the loop; otherwise the moved offset may show
        // other rows, which need measuring as well.
        if (!changed)
            break;
    }
    if (pinEnd_) {
        offset_ = maxOffset();
        // The pin is spent once it is honoured, so later growth does not drag the reader down
        // unless a new scroll is asked for.
        pinEnd_ = false;
    }
    // Layouts of rows far from the screen are not kept.
    int first = 0;
    int last = 0;
    visibleRows(first, last);
    // With rows 100 to 109 on screen the cache may hold 104 layouts; beyond that, those outside 68
    // to 141 go. The slack keeps small scrolls from laying the same rows out again and again.
    if (layouts_.size() > 4 * (last - first + 1) + 64) {
        for (auto it = layouts_.begin(); it != layouts_.end();) {
            if (it.key() < first - 32 || it.key() > last + 32)
                it = layouts_.erase(it);
            else
                ++it;
        }
    }
    syncScrollBar();
    geometryChanged();
}

const ConversationRowLayout* ConversationHistoryView::visibleLayout(int row)
{
    int first = 0;
    int last = 0;
    visibleRows(first, last);
    if (row < first || row > last)
        return nullptr;
    return &layoutFor(row);
}

void ConversationHistoryView::rowsTouched(int first, int last)
{
    // The changed rows carry new revisions. While they keep their heights nothing else on screen
    // moves, so only they are painted again: a streamed word repaints its own bubble, however
    // many messages are loaded above it.
    if (!shownOnce_ || pinEnd_ || heights_.empty() || columnWidth() <= 0) {
        // Before the first show, or with a pin pending, positions are about to change, so a
        // partial repaint would be based on old rectangles.
        viewport()->update();
        return;
    }
    int shownFirst = 0;
    int shownLast = 0;
    visibleRows(shownFirst, shownLast);
    QRegion dirty;
    for (int row = std::max(first, shownFirst); row <= std::min(last, shownLast); ++row) {
        // A changed height shifts the rows below, so the whole viewport is repainted; the new
        // height itself is recorded by layOutVisibleRows during that paint.
        if (layoutFor(row).height != heights_[size_t(row)]) {
            viewport()->update();
            return;
        }
        dirty |= rowRect(row).toAlignedRect();
    }
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

void ConversationHistoryView::invalidateLayouts()
{
    // Nothing is discarded here: a layout is rebuilt when layoutFor next meets it with the old
    // revision, so rows off screen cost nothing until they are needed.
    ++imageRevision_;
    viewport()->update();
}

void ConversationHistoryView::syncScrollBar()
{
    // Without this flag setRange and setValue would come back through valueChanged, overwrite
    // offset_ with the rounded value (120.4 becoming 120) and stop a running animation.
    syncingBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(maxOffset()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(40);
    bar->setValue(int(std::lround(offset_)));
    syncingBar_ = false;
}

void ConversationHistoryView::setOffset(double offset)
{
    offset_ = std::clamp(offset, 0.0, maxOffset());
    syncScrollBar();
}

void ConversationHistoryView::geometryChanged()
{
    // The anchoring object judges by the bottom of the content and of the visible part; the
    // button's visibility and the signal change only when its verdict flips.
    const bool shown = anchoring_.showsScrollToBottom();
    anchoring_.geometryChanged(contentHeight(), offset_ + viewport()->height());
    if (anchoring_.showsScrollToBottom() != shown) {
        scrollButton_->setVisible(anchoring_.showsScrollToBottom());
        emit scrollToBottomShown(anchoring_.showsScrollToBottom());
    }
    scrollButton_->move((width() - scrollButton_->width()) / 2,
                        viewport()->geometry().bottom() - scrollButton_->height() - ChatStyle::scrollButtonBottom);
}

// ---- automatic scrolling ----

void ConversationHistoryView::newestMaybeChanged()
{
    if (!shownOnce_)
        return;
    // Compares ids, so an edit that leaves the newest id alone, such as text streamed into it,
    // does not count as a new message.
    const std::optional<QString> newest = model_->lastDisplayID();
    if (newest == lastDisplayID_)
        return;
    lastDisplayID_ = newest;
    apply(anchoring_.newestChanged(model_->lastMessage()));
}

void ConversationHistoryView::lastMessageChanged(const std::optional<ConversationMessage>& before,
                                                 const std::optional<ConversationMessage>& after)
{
    if (!shownOnce_)
        return;
    apply(anchoring_.lastMessageChanged(before, after));
}

void ConversationHistoryView::apply(Scroll scroll)
{
    switch (scroll) {
    case Scroll::none: return;
    case Scroll::jump: scrollToEnd(false); return;
    case Scroll::animated: scrollToEnd(true); return;
    }
}

void ConversationHistoryView::scrollToEnd(bool animated)
{
    if (animated && !reduceMotion_) {
        // The start is fixed here and the end is looked up on each tick. With reduced motion an
        // animated request takes the immediate jump below instead.
        animationStart_ = offset_;
        scrollAnimation_.stop();
        scrollAnimation_.start();
        return;
    }
    scrollAnimation_.stop();
    // Already at the end with every row on screen laid out as it now is: nothing would move.
    if (!pinEnd_ && shownOnce_ && offset_ == maxOffset() && visibleRowsCurrent())
        return;
    // The jump is left to the next paint, because the true end is known only after the last rows
    // have been measured.
    pinEnd_ = true;
    viewport()->update();
}

bool ConversationHistoryView::visibleRowsCurrent() const
{
    if (heights_.empty())
        return false;
    int first = 0;
    int last = 0;
    visibleRows(first, last);
    const double width = columnWidth();
    for (int row = first; row <= last; ++row) {
        // Only looks into the cache: calling layoutFor would build the layouts it is meant to ask
        // about.
        const auto cached = layouts_.constFind(row);
        if (cached == layouts_.cend() || cached->revision != model_->revision(row) || cached->width != width
            || cached->images != imageRevision_ || cached->layout.height != heights_[size_t(row)])
            return false;
    }
    return true;
}

void ConversationHistoryView::keyboardShown()
{
    apply(anchoring_.keyboardShown(composerFocused_, reduceMotion_));
}

// ---- inputs ----

void ConversationHistoryView::setContentWidth(double width)
{
    // No invalidation is needed, since the width is part of what layoutFor compares.
    if (replaced(contentWidth_, width))
        viewport()->update();
}

void ConversationHistoryView::setTopInset(double inset)
{
    if (!replaced(topInset_, inset))
        return;
    syncScrollBar();
    viewport()->update();
}

void ConversationHistoryView::setOpeningFileURL(const std::optional<QString>& url)
{
    if (replaced(openingFileURL_, url))
        invalidateLayouts();
}

void ConversationHistoryView::setCheckingDelivery(bool checking)
{
    if (replaced(checkingDelivery_, checking))
        invalidateLayouts();
}

void ConversationHistoryView::setLoadingOlder(bool loading)
{
    if (replaced(loadingOlder_, loading))
        invalidateLayouts();
}

void ConversationHistoryView::setReduceMotion(bool reduce)
{
    if (replaced(reduceMotion_, reduce))
        viewport()->update();
}

void ConversationHistoryView::setComposerFocused(bool focused)
{
    composerFocused_ = focused;
}

void ConversationHistoryView::tokenChanged()
{
    // Pictures belong to the session's token. Raising the generation makes downloads already
    // running discard their result, and the drag scopes go because their drags carry the old
    // token.
    images_.clear();
    ++imageGeneration_;
    withdrawDragScopes({});
    invalidateLayouts();
}

// ---- pictures ----

ConversationImagePreview ConversationHistoryView::imagePreview(const QString& url)
{
    const std::optional<QString> token = services_.token ? services_.token() : std::nullopt;
    auto it = images_.find(url);
    // An entry counts only for the token it was loaded with; a failed one is also returned as it
    // stands until a retry removes it or the token changes.
    if (it != images_.end() && it->token == token)
        return it->preview;
    ImageEntry entry;
    entry.token = token;
    if (!token || !services_.download) {
        entry.preview.state = ConversationImagePreview::State::failed;
        images_.insert(url, entry);
        return entry.preview;
    }
    // Inserted before the load starts, as loadImage runs up to its first wait immediately and
    // looks the entry up. With an invalid address it finishes there and then, which is why the
    // preview is read from the table again.
    images_.insert(url, entry);
    loadImage(url, *token, imageGeneration_);
    return images_.value(url).preview;
}

QCoro::Task<> ConversationHistoryView::loadImage(QString url, QString token, quint64 generation)
{
    // The view can be destroyed while a download or decode is awaited, so members are not touched
    // after a resume until this pointer has been checked.
    QPointer<ConversationHistoryView> self(this);
    const QUrl parsed(url, QUrl::StrictMode);
    QImage image;
    bool failed = !parsed.isValid();
    if (!failed) {
        try {
            auto downloading = services_.download(parsed, token, QUuid::createUuid());
            const QByteArray bytes = co_await std::move(downloading);
            if (!self)
                co_return;
            auto decoding = DecodingService::shared().decode(bytes, PicturePurpose::bubble, bubbleImageSize(),
                                                             Qt::KeepAspectRatio, this);
            const Picture picture = co_await std::move(decoding);
            image = picture.image;
            // The pixels are decoded at twice the layout size; tagged this way, a 1640-wide image
            // lays out at 820.
            image.setDevicePixelRatio(imageDensity);
        } catch (...) {
            failed = true;
        }
    }
    if (!self || generation != imageGeneration_)
        co_return;
    // Only the load for the session of the moment lands.
    const std::optional<QString> current = services_.token ? services_.token() : std::nullopt;
    auto it = images_.find(url);
    // The entry may have been removed for a retry or replaced under another token meanwhile.
    if (it == images_.end() || it->token != token || current != token)
        co_return;
    it->preview.state =
        failed || image.isNull() ? ConversationImagePreview::State::failed : ConversationImagePreview::State::loaded;
    it->preview.image = image;
    invalidateLayouts();
}

std::optional<NativeChatLinkPreview> ConversationHistoryView::linkPreview(const QUrl& link)
{
    if (!services_.linkPreview)
        return std::nullopt;
    const QString key = link.toString(QUrl::FullyEncoded);
    const auto it = links_.constFind(key);
    if (it != links_.cend())
        return it->preview;
    // The placeholder stops a second layout from starting the same load. Nothing is returned for
    // now; the row is laid out again when the preview lands.
    links_.insert(key, LinkEntry{});
    loadLinkPreview(link);
    return std::nullopt;
}

QCoro::Task<> ConversationHistoryView::loadLinkPreview(QUrl link)
{
    QPointer<ConversationHistoryView> self(this);
    const CancellationToken cancel = linkLoads_;
    auto loading = services_.linkPreview(link, cancel);
    std::optional<NativeChatLinkPreview> preview = co_await std::move(loading);
    if (!self || cancel.isCancelled())
        co_return;
    auto it = links_.find(link.toString(QUrl::FullyEncoded));
    if (it == links_.end())
        co_return;
    // An entry that ends without a preview stays in the table as finished, so it is not requested
    // again until the next showEvent removes it.
    it->loading = false;
    it->preview = std::move(preview);
    if (it->preview) {
        // A card that grows the newest rows keeps a reader at the end there.
        const bool atEnd = offset_ >= maxOffset() - 1;
        invalidateLayouts();
        if (atEnd) {
            layOutVisibleRows();
            scrollToEnd(false);
        }
        // A new card can shift the card indexes in its row, so interfaces keyed by index are
        // dropped and screen readers are told to ask again.
        dropCardInterfaces();
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    }
}

std::optional<QImage> ConversationHistoryView::localImage(const ConversationPreparedImage& attachment)
{
    const auto it = localImages_.constFind(attachment.id);
    if (it != localImages_.cend())
        return *it;
    // A picture's empty entry marks a decode in progress. The table is emptied whole when a 66th
    // picture comes in, which bounds it at 65 entries.
    if (localImages_.size() > 64)
        localImages_.clear();
    localImages_.insert(attachment.id, std::nullopt);
    DecodingService::deliver(
        DecodingService::shared().decode(attachment.data, PicturePurpose::bubble, bubbleImageSize()), this,
        [this, id = attachment.id](const Picture& picture) {
            const auto pending = localImages_.find(id);
            // After the table was emptied the same picture may be decoding twice; the first result
            // wins, and one whose entry is gone is ignored.
            if (pending == localImages_.end() || pending->has_value())
                return;
            QImage image = picture.image;
            if (!image.isNull())
                image.setDevicePixelRatio(imageDensity);
            *pending = image;
            invalidateLayouts();
        });
    return std::nullopt;
}

// ---- painting ----

void ConversationHistoryView::paintEvent(QPaintEvent* event)
{
    // Layout has to come first: it fixes heights and the offset, and the rectangles used below
    // depend on both.
    layOutVisibleRows();
    QPainter p(viewport());
    const QRegion& region = event->region();
    const double elapsed = clock_.elapsed() / 1000.0;
    QRect animated;
    QSet<QString> files;
    if (!heights_.empty()) {
        int first = 0;
        int last = 0;
        visibleRows(first, last);
        // Every row on screen says what it animates and which files it shows; only those in the
        // region asked for are drawn.
        for (int row = first; row <= last; ++row) {
            const ConversationRowLayout& layout = layoutFor(row);
            const QRectF rect = rowRect(row);
            bool moves = false;
            for (const auto& part : layout.parts) {
                using Kind = ConversationRowLayout::Part::Kind;
                if (part.file)
                    files.insert(part.file->url);
                // What moves is the working indicator unless motion is reduced, a part being
                // opened, and a picture still loading.
                if ((part.kind == Kind::working && !reduceMotion_) || part.opening
                    || (part.kind == Kind::imagePlaceholder && !part.failed))
                    moves = true;
            }
            if (moves)
                animated |= rect.toAlignedRect();
            if (region.intersects(rect.toAlignedRect())) {
                layout.paint(p, rect.topLeft(), elapsed, reduceMotion_);
                ++rowPaints_;
            }
        }
    }
    // The top bar's band covers the rows that scroll under the header.
    if (region.intersects(QRect(0, 0, viewport()->width(), int(std::ceil(topInset_)))))
        ConversationDecoration::band(p, viewport()->width(), topInset_);
    const QRectF wash(-100, -54, 300 * 0.85, 100 * 0.85);
    if (region.intersects(wash.toAlignedRect()))
        ConversationDecoration::cornerWash(p, wash, Theme::traits().dark, true);
    // Files no longer on screen lose their drag scope here, so the scopes kept match what this
    // paint showed.
    withdrawDragScopes(files);
    updateAnimation(animated);
}

void ConversationHistoryView::updateAnimation(const QRect& area)
{
    // Frames redraw only the rows that move.
    animatedArea_ = isVisible() ? area : QRect();
    if (!animatedArea_.isEmpty() && !frameTimer_.isActive())
        frameTimer_.start();
    else if (animatedArea_.isEmpty() && frameTimer_.isActive())
        frameTimer_.stop();
}

void ConversationHistoryView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    syncScrollBar();
    geometryChanged();
}

void ConversationHistoryView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Cards whose preview could not be had are asked for again when the chat shows again.
    links_.removeIf([](const QHash<QString, LinkEntry>::iterator& it) { return !it->loading && !it->preview; });
    if (!shownOnce_) {
        // The first history shows from its end.
        shownOnce_ = true;
        // Records the newest message before the first scroll, so that later model changes are
        // compared with what was there at first show. Until now model signals caused no scrolling.
        lastDisplayID_ = model_->lastDisplayID();
        apply(anchoring_.newestChanged(model_->lastMessage()));
    }
}

void ConversationHistoryView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    frameTimer_.stop();
    withdrawDragScopes({});
}

void ConversationHistoryView::scrollContentsBy(int, int)
{
    // Repaints instead of shifting pixels, as the top band and the wash stay fixed while rows move
    // beneath them.
    viewport()->update();
}

bool ConversationHistoryView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        viewport()->unsetCursor();
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- input ----

std::optional<std::pair<int, Hit>> ConversationHistoryView::hitAt(QPoint point)
{
    if (heights_.empty())
        return std::nullopt;
    // rowAt clamps to a real row, so the rectangle test is what rejects the side margins, the gaps
    // and the space past the ends.
    const int row = rowAt(point.y() + offset_);
    const QRectF rect = rowRect(row);
    if (!rect.contains(point))
        return std::nullopt;
    return std::make_pair(row, layoutFor(row).hit(QPointF(point) - rect.topLeft()));
}

void ConversationHistoryView::mousePressEvent(QMouseEvent* event)
{
    pressed_.reset();
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    pressPoint_ = event->position().toPoint();
    pressed_ = hitAt(pressPoint_);
}

void ConversationHistoryView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        if (pressed_->second.kind == Hit::Kind::file && pressed_->second.file
            && (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
            const ConversationFile file = *pressed_->second.file;
            // Dropped before the drag starts, so a release that follows it cannot also open the
            // file.
            pressed_.reset();
            startDrag(file);
        }
        return;
    }
    const auto hit = hitAt(point);
    const bool actionable = hit && hit->second.kind != Hit::Kind::none && hit->second.kind != Hit::Kind::copyable;
    if (actionable)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void ConversationHistoryView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const auto pressed = *pressed_;
    pressed_.reset();
    const auto released = hitAt(event->position().toPoint());
    // A press counts as a click only when it is released on the same row, kind and address;
    // sliding off cancels it.
    if (!released || released->first != pressed.first || released->second.kind != pressed.second.kind
        || released->second.url != pressed.second.url)
        return;
    activate(pressed.first, pressed.second);
}

void ConversationHistoryView::activate(int row, const Hit& hit)
{
    if (!hit.enabled)
        return;
    switch (hit.kind) {
    case Hit::Kind::none:
    case Hit::Kind::copyable: return;
    case Hit::Kind::link:
        // Opened only when it still passes the safety test.
        if (isSafeLink(hit.url) && callbacks_.openURL)
            callbacks_.openURL(hit.url);
        return;
    case Hit::Kind::file:
        if (hit.file && callbacks_.openFile)
            callbacks_.openFile(*hit.file);
        return;
    case Hit::Kind::retryImage:
        if (hit.file) {
            // With its entry gone, the next layout asks imagePreview afresh, and that starts a new
            // download.
            images_.remove(hit.file->url);
            invalidateLayouts();
        }
        return;
    case Hit::Kind::retry: {
        const auto r = model_->row(row);
        if (r.message && callbacks_.retry)
            callbacks_.retry(*r.message);
        return;
    }
    case Hit::Kind::setupCard:
    case Hit::Kind::vaultCard:
        if (hit.url.isValid() && callbacks_.openURL)
            callbacks_.openURL(hit.url);
        return;
    case Hit::Kind::loadControl:
        if (callbacks_.olderWanted)
            callbacks_.olderWanted();
        return;
    }
}

void ConversationHistoryView::contextMenuEvent(QContextMenuEvent* event)
{
    const auto hit = hitAt(event->pos());
    if (!hit)
        return;
    QMenu menu(this);
    if (hit->second.kind == Hit::Kind::file && hit->second.file) {
        const ConversationFile file = *hit->second.file;
        const bool opening = !hit->second.enabled;
        const auto add = [&](const QString& title, const QString& symbol, std::function<void()> run) {
            QAction* action = menu.addAction(SystemSymbol::icon(symbol, Palette::primaryText().current(), 15), title);
            action->setEnabled(!opening);
            connect(action, &QAction::triggered, this, std::move(run));
        };
        add(tr("Open"), QStringLiteral("doc"), [this, file] {
            if (callbacks_.openFile)
                callbacks_.openFile(file);
        });
        const auto perform = [this, file](ConversationFileAction action) {
            return [this, file, action] {
                if (callbacks_.fileAction)
                    callbacks_.fileAction(file, action);
            };
        };
        add(tr("Share…"), QStringLiteral("square.and.arrow.up"), perform(ConversationFileAction::share));
        add(tr("Save As…"), QStringLiteral("square.and.arrow.down"), perform(ConversationFileAction::saveFile));
        if (file.isImage())
            add(tr("Copy Image"), QStringLiteral("doc.on.doc"), perform(ConversationFileAction::copyImage));
    } else {
        const ConversationRowLayout& layout = layoutFor(hit->first);
        if (layout.copyableText.isEmpty())
            return;
        QAction* copy = menu.addAction(
            SystemSymbol::icon(QStringLiteral("doc.on.doc"), Palette::primaryText().current(), 15), tr("Copy Message"));
        // Copied as a string, because the layout may be rebuilt or evicted while the menu is open.
        const QString text = layout.copyableText;
        connect(copy, &QAction::triggered, this, [this, text] {
            if (callbacks_.copyText)
                callbacks_.copyText(text);
        });
    }
    menu.exec(event->globalPos());
}

// ---- drag out ----

void ConversationHistoryView::withdrawDragScopes(const QSet<QString>& keep)
{
    for (auto it = dragScopes_.begin(); it != dragScopes_.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deactivate();
        it = dragScopes_.erase(it);
    }
}

void ConversationHistoryView::startDrag(const ConversationFile& file)
{
    std::shared_ptr<ConversationDragScope>& scope = dragScopes_[file.url];
    // Drags of the same file share a scope while it is active. FileDragData deactivates it after
    // an export, and leaving the screen does too, so the next drag then gets a new one.
    if (!scope || !scope->isActive())
        scope = std::make_shared<ConversationDragScope>();
    ConversationFileDrag payload{file, scope, services_.token ? services_.token() : std::nullopt};
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, which holds its own file, scope handle and token, so it
    // does not read them from the view when the drop comes.
    drag->setMimeData(new FileDragData(std::move(payload), services_.download));
    drag->exec(Qt::CopyAction);
}

} // namespace tessary
