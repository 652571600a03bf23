/*
 * Shows the items shared during a call as a column of clickable cards, with a header above and a
 * pill for unseen items below. The view keeps no copy of the list as its state: rebuild() reads
 * the session's results and makes the cards from them, and runs again on resultsChanged.
 * Collapsing and acknowledging work on a copy of the results that is set back on the session.
 * Clicks on a card leave through the two callbacks given at construction.
 */
#include "Tessary/features/voice/ui/ConversationLiveResultsView.h"

#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveCallPresentation.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

namespace {

// One card: the file's name, or the link's host (a link without a host reads "Link").
QAbstractButton* card(const ConversationLiveResult& item, QWidget* parent)
{
    QString title;
    QString detail;
    if (item.file) {
        title = item.file->filename;
    } else {
        title = item.url.host().isEmpty() ? QStringLiteral("Link") : item.url.host();
        detail = item.url.host();
    }
    auto* button = new KitTextButton(QString(), MiniDesignText::font(TextStyle::subheadline), 56, 0, parent);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(14, 14, 14, 14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto* name =
        new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline), Palette::primaryText(), button);
    // Plain text keeps a file name that contains tags from being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    // A file, or a link without a host, has no detail and gets a single line.
    if (!detail.isEmpty()) {
        auto* host =
            new MiniDesignLabel(detail, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), button);
        host->setTextFormat(Qt::PlainText);
        texts->addWidget(host);
    }
    row->addLayout(texts, 1);
    auto* arrow = new MiniDesignLabel(QStringLiteral("\u2197"), MiniDesignText::font(TextStyle::body),
                                      Palette::primaryText(), button);
    row->addWidget(arrow);
    // Lets clicks on the labels reach the button. It must come after the last label is made, since
    // findChildren() returns just the children that exist at that moment.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's own text is empty, so assistive tools need the title from here.
    button->setAccessibleName(title);
    return button;
}

} // namespace

ConversationLiveResultsView::ConversationLiveResultsView(ConversationLiveVoice& voice,
                                                         std::function<void(const ConversationFile&)> openFile,
                                                         std::function<void(const QUrl&)> openLink, QWidget* parent)
    : QWidget(parent), voice_(&voice), openFile_(std::move(openFile)), openLink_(std::move(openLink))
{
    auto* column = flatColumn(this, 12);
    auto* header = new QHBoxLayout;
    header->addWidget(new MiniDesignLabel(QStringLiteral("Shared with you"),
                                          MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), this),
                      1);
    auto* collapse =
        new KitSymbolButton(QStringLiteral("chevron.down"), TextStyle::body, Palette::primaryText(), 44, this);
    collapse->setAccessibleName(QStringLiteral("Collapse shared items"));
    connect(collapse, &QAbstractButton::clicked, this, &ConversationLiveResultsView::collapse);
    header->addWidget(collapse);
    column->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll_);
    cards_ = paddedColumn(list_, {2, 2, 2, 2}, 16);
    // The stretch keeps the cards at the top. It stays the last item of the layout, and both
    // rebuild() and cardCount() count on it.
    cards_->addStretch(1);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);

    auto* pill = new KitTextButton(QString(), MiniDesignText::font(TextStyle::subheadline), 36, 0, this);
    connect(pill, &QAbstractButton::clicked, this, &ConversationLiveResultsView::jumpToLatest);
    column->addWidget(pill, 0, Qt::AlignHCenter);
    pill_ = pill;

    connect(&voice, &ConversationLiveVoice::resultsChanged, this, &ConversationLiveResultsView::rebuild);
    setMaximumWidth(560);
    // Comes last because it fills cards_ and pill_; it also shows results that were there before
    // the view.
    rebuild();
}

void ConversationLiveResultsView::rebuild()
{
    if (!voice_)
        return;
    const ConversationLiveResults& results = voice_->results();
    // Cards follow the items; a card is made again only when its item changed.
    while (cards_->count() > 1) {
        // All cards go on each run and just the stretch is left: three cards make a count of 4,
        // and three passes bring it to 1.
        QLayoutItem* item = cards_->takeAt(0);
        // takeAt() gives up the layout item but leaves its widget alive, so both are deleted here.
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const ConversationLiveResult& item : results.items()) {
        QAbstractButton* button = card(item, list_);
        // The item is captured by value, because the click comes long after the loop's reference
        // has ended. An item with a file never falls through to the link callback, even when
        // openFile_ is unset.
        connect(button, &QAbstractButton::clicked, this, [this, item] {
            if (item.file && openFile_)
                openFile_(*item.file);
            else if (!item.file && openLink_)
                openLink_(item.url);
        });
        // Inserting at a rising index keeps the order of the items and pushes the stretch along
        // behind them.
        cards_->insertWidget(index++, button);
    }
    const QString pill = LiveCallPresentation::newItemsPill(results.unseen());
    pill_->setText(pill);
    // An empty text means there is nothing to announce.
    pill_->setVisible(!pill.isEmpty());
    // Hidden, not removed, while there is nothing to show: it keeps its place in the layout.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setVisible(results.visible());
}

QString ConversationLiveResultsView::pillText() const
{
    // isVisible() is also false while a parent is hidden; the second test still returns the text
    // then.
    return pill_->isVisible() || !pill_->text().isEmpty() ? pill_->text() : QString();
}

int ConversationLiveResultsView::cardCount() const
{
    // Leaves out the stretch: four layout items are three cards.
    return cards_->count() - 1;
}

void ConversationLiveResultsView::jumpToLatest()
{
    if (!voice_)
        return;
    ConversationLiveResults results = voice_->results();
    results.acknowledge();
    voice_->setResults(results);
    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
}

void ConversationLiveResultsView::collapse()
{
    if (!voice_)
        return;
    ConversationLiveResults results = voice_->results();
    // The flag lives in the session's results, so the shared-items button of the call screen can
    // clear it again.
    results.collapsed = true;
    voice_->setResults(results);
}

void ConversationLiveResultsView::mousePressEvent(QMouseEvent* event)
{
    pressAt_ = event->position().toPoint();
    // The limit is inclusive: with a header height of 44, a press at y = 44 counts and one at y =
    // 45 does not.
    pressedOnHeader_ = pressAt_.y() <= headerHeight_;
    QWidget::mousePressEvent(event);
}

void ConversationLiveResultsView::mouseReleaseEvent(QMouseEvent* event)
{
    // Release minus press: from (100, 20) to (104, 90) the drag is (4, 70). The drag is judged
    // once, at release, not while the mouse moves.
    const QPoint delta = event->position().toPoint() - pressAt_;
    if (pressedOnHeader_ && LiveCallPresentation::dragCollapses(delta.x(), delta.y()))
        collapse();
    // Cleared so that a release without a new press on the header cannot collapse the view.
    pressedOnHeader_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace tessary
