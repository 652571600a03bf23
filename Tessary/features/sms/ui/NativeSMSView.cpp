/*
 * Lays out the SMS inbox and keeps it in step with its store. Presses, typing and scrolling go to
 * the screen object, and changes in the store or the assistant's name lead back to render, which
 * updates the header, the list's visibility and the status block. Each render also queues
 * loadMoreAtEnd, so paging goes on even when the reader does not scroll. The conversation rows
 * come to the list through their own model.
 */
#include "Tessary/features/sms/ui/NativeSMSView.h"

#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/features/sms/ui/SmsRows.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignIntro.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace tessary {

// Services and store are references taken from the screen, so the screen has to live longer than
// this page. The widgets start without state and get it from the render call at the end.
NativeSMSView::NativeSMSView(SmsInboxScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), services_(screen.services()), model_(screen.model())
{
    setObjectName(QStringLiteral("sms"));
    QVBoxLayout* outer = flatColumn(this, 0);

    auto* header = new QWidget(this);
    QVBoxLayout* headerColumn = flatColumn(header, 4);
    headerColumn->setContentsMargins(20, 4, 20, 8);
    numberButton_ = new KitTextButton(QString(), MiniDesignText::font(TextStyle::footnote), 44, 0, header);
    numberButton_->setObjectName(QStringLiteral("sms.copy-number"));
    connect(numberButton_, &QAbstractButton::clicked, this, &NativeSMSView::copyNumber);
    headerColumn->addWidget(numberButton_, 0, Qt::AlignHCenter);
    retryNumber_ = new KitTextButton(QStringLiteral("Retry loading your number"),
                                     MiniDesignText::font(TextStyle::footnote), 44, 0, header);
    retryNumber_->setAccessibleName(retryNumber_->text());
    connect(retryNumber_, &QAbstractButton::clicked, this, [this] { screen_.retryNumber(); });
    headerColumn->addWidget(retryNumber_, 0, Qt::AlignHCenter);

    searchBar_ = new KitPanel(Palette::softFill(), 14, false, header);
    searchBar_->setObjectName(QStringLiteral("sms.search-bar"));
    auto* bar = paddedRow(searchBar_, {13, 13, 13, 13}, 10);
    auto* glass = new QLabel(searchBar_);
    setSymbolPicture(glass, QStringLiteral("magnifyingglass"), Palette::secondaryText(), 15, 18);
    bar->addWidget(glass);
    search_ = new QLineEdit(searchBar_);
    search_->setObjectName(QStringLiteral("sms.search"));
    search_->setPlaceholderText(QStringLiteral("Search messages"));
    search_->setAccessibleName(QStringLiteral("Search messages"));
    search_->setFrame(false);
    search_->setClearButtonEnabled(false);
    // textEdited fires for the user's typing but not for setText, so render can write the query
    // back into the field without starting another search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { screen_.search(text); });
    bar->addWidget(search_, 1);
    auto* clear = new QToolButton(searchBar_);
    clear->setObjectName(QStringLiteral("sms.clear-search"));
    clear->setAccessibleName(QStringLiteral("Clear search"));
    setSymbolIcon(clear, QStringLiteral("xmark.circle.fill"), Palette::secondaryText(), 15);
    clear->setAutoRaise(true);
    // Only the query is cleared here. The field follows in render, which copies the store's query
    // into it when the two differ.
    connect(clear, &QToolButton::clicked, this, [this] { screen_.search(QString()); });
    // The button follows the query through its own connection, as render does not touch it. It is
    // hidden by hand first because no change has been signalled yet.
    connect(&model_, &ChangeNotifier::changed, clear, [this, clear] { clear->setVisible(!model_.query().isEmpty()); });
    clear->setVisible(false);
    bar->addWidget(clear);
    headerColumn->addWidget(searchBar_);
    outer->addWidget(readableWidth(header, MiniDesignPageLayout::list));

    list_ = new PaintedListView(this);
    list_->setObjectName(QStringLiteral("sms.threads"));
    list_->setAccessibleName(QStringLiteral("Conversations"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    list_->setItemDelegate(smsThreadPainter(list_));
    rows_ = new SmsThreadRows(
        model_, [this] { return services_.assistantName(); },
        [clock = services_.clock] { return clock ? clock->now() : QDateTime::currentDateTimeUtc(); }, services_.device,
        this);
    list_->setModel(rows_);
    connect(list_, &PaintedListView::clicked, this,
            [this](const QModelIndex& index, QPoint) { openThread(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { openThread(index.row()); });
    // Both signals are needed. The value changes when the reader scrolls, while the range can
    // change with the value standing still, as when rows are added or the window is resized.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeSMSView::loadMoreAtEnd);
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NativeSMSView::loadMoreAtEnd);
    // The rows stand in the page's column, as the search above them does; their own insets keep the scroll
    // bar off their text.
    outer->addWidget(readableWidth(list_, MiniDesignPageLayout::list), 1);

    auto* statusHolder = new QWidget(this);
    QVBoxLayout* statusColumn = flatColumn(statusHolder, 12);
    statusColumn->setContentsMargins(20, 0, 20, 12);
    status_ = std::make_unique<SmsStatusBlock>(statusColumn);
    outer->addWidget(readableWidth(statusHolder, MiniDesignPageLayout::list));
    // Without rows the card stands under the header, as the list's first row would; the rows, when
    // there are some, take the height.
    outer->addStretch(0);

    phase_ = new ScenePhaseWatcher(this);
    connect(phase_, &ScenePhaseWatcher::phaseChanged, this, [this](ScenePhase phase) { screen_.setPhase(phase); });
    // The watcher signals changes only, so the screen is told the current phase once here.
    screen_.setPhase(phase_->phase());
    connect(&screen_, &SmsInboxScreen::nameChanged, this, &NativeSMSView::render);
    connect(&model_, &ChangeNotifier::changed, this, &NativeSMSView::render);
    // The Refresh key stands in for pulling the list down: the first page, then the number. Shown
    // again after the number was set up elsewhere (Settings, say), the page stack refreshes the same way.
    onRefreshKey(this, [this] { screen_.refresh(); });
    render();
}

// Connections to this object would otherwise hold until the QObject base is destroyed, later than
// status_, so a store change in between would reach renderStatus with its block gone.
NativeSMSView::~NativeSMSView()
{
    // The screen goes with the widgets: nothing it says reaches a page half gone.
    model_.disconnect(this);
    screen_.disconnect(this);
}

void NativeSMSView::copyNumber()
{
    const auto& number = model_.number();
    if (!number)
        return;
    // The clipboard gets the number as the store holds it, not the formatted text on the button.
    if (services_.pasteboard)
        services_.pasteboard->setText(*number, false);
    model_.numberCopied();
}

void NativeSMSView::render()
{
    const auto& number = model_.number();
    numberButton_->setVisible(number.has_value());
    // While copiedNumber() is true the formatted number stands between "Copied " and a check mark.
    // The accessible name keeps saying what a press does and reads out the unformatted number.
    if (number) {
        numberButton_->setText((model_.copiedNumber() ? QStringLiteral("Copied ") : QString()) + formatUSPhone(*number)
                               + (model_.copiedNumber() ? QStringLiteral("  ✓") : QString()));
        numberButton_->setAccessibleName(QStringLiteral("Copy ") + services_.assistantName()
                                         + QStringLiteral("’s number, ") + *number);
        numberButton_->updateGeometry();
    }
    // A number already known hides the retry even if numberUnavailable() is true, so the two
    // buttons do not show together.
    retryNumber_->setVisible(!number && model_.numberUnavailable());
    searchBar_->setVisible(model_.showsSearch());
    // setText moves the cursor to the end and drops the undo history, so it is called only when
    // the texts differ. Otherwise a store change during typing in the middle of a word would throw
    // the cursor out of place.
    if (search_->text() != model_.query())
        search_->setText(model_.query());
    // The rows' column goes with them: without rows the card stands under the header.
    list_->parentWidget()->setVisible(!model_.threads().empty());
    renderStatus();
    report_.report(this, model_.outcome());
    // Queued so that the check sees the list after this pass has set its visibility and pending
    // layout has had a chance to run, and so that more() is not called from inside the store's own
    // change signal.
    QMetaObject::invokeMethod(this, &NativeSMSView::loadMoreAtEnd, Qt::QueuedConnection);
}

void NativeSMSView::renderStatus()
{
    // What shows under the rows, rebuilt only when it changes.
    const bool hasThreads = !model_.threads().empty();
    const QString name = services_.assistantName();
    // The name is part of the key because the actions and the empty texts contain it, so a rename
    // rebuilds them. The query counts only as empty or not: going from "a" to "ab" rebuilds
    // nothing by itself, while clearing it does.
    const QStringList key{QString::number(hasThreads),
                          QString::number(model_.number().has_value()),
                          QString::number(model_.loading()),
                          model_.error().value_or(QString()),
                          QString::number(model_.showsEmptyCard()),
                          QString::number(model_.query().isEmpty()),
                          QString::number(model_.numberUnavailable()),
                          name};
    QVBoxLayout* lines = status_->rebuild(key);
    if (!lines)
        return;
    // Makes a new action on each call, since the block's widgets are built afresh with each
    // rebuild. onAsk is looked up at the press, and without a handler the press does nothing.
    const auto sendText = [this, name](MiniDesignActionKind kind) {
        auto* action = new MiniDesignAction(QStringLiteral("Ask ") + name + QStringLiteral(" to send a text"),
                                            QStringLiteral("message"), kind, false, std::nullopt, std::nullopt, [this] {
                                                if (services_.onAsk)
                                                    services_.onAsk(SmsInboxStore::sendTextHandoff());
                                            });
        action->setObjectName(QStringLiteral("sms.send-text"));
        return action;
    };
    if (hasThreads && model_.number())
        lines->addWidget(sendText(MiniDesignActionKind::secondary));
    addReadStatus(lines,
                  {QStringLiteral("Refreshing conversations…"), QStringLiteral("Loading conversations"),
                   QStringLiteral("Conversations couldn’t load")},
                  model_.loading(), hasThreads, model_.error(), [this] { screen_.retry(); });
    // The intro needs a store that has no number and did not fail to read one. If the read failed
    // there may well be a number, so the plain card below shows instead, without the setup action,
    // and the header offers the retry. A search without results also takes the plain card, because
    // its query is not empty.
    if (model_.showsEmptyCard() && model_.query().isEmpty() && !model_.number() && !model_.numberUnavailable()) {
        // No number yet: the intro every part of the assistant not set up shows.
        auto* setup = new MiniDesignAction(QStringLiteral("Set up SMS"), std::nullopt, MiniDesignActionKind::primary,
                                           false, std::nullopt, std::nullopt, [this] { openSetup(); });
        setup->setObjectName(QStringLiteral("sms.setup"));
        lines->addWidget(
            new MiniDesignIntro(QStringLiteral("message"), model_.emptyTitle(), model_.emptyMessage(name), setup,
                                QStringLiteral("You approve every text ") + name + QStringLiteral(" sends.")));
    } else if (model_.showsEmptyCard()) {
        auto* card = new QWidget;
        QVBoxLayout* cardColumn = flatColumn(card, 20);
        cardColumn->setContentsMargins(0, 12, 0, 20);
        cardColumn->addWidget(new MiniDesignEmpty(QStringLiteral("message"), model_.emptyTitle(),
                                                  model_.emptyMessage(name), std::nullopt,
                                                  MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold)));
        // Offered only outside a search and with a number to send from, so a search that finds
        // nothing shows the card without it.
        if (model_.query().isEmpty() && model_.number())
            cardColumn->addWidget(sendText(MiniDesignActionKind::primary));
        lines->addWidget(card);
    }
    // Tied to the query alone, so the limit is stated whether the search found rows or not.
    if (!model_.query().isEmpty())
        lines->addWidget(new MiniAppFootnote(QStringLiteral("Body search covers the latest 200 messages.")));
    // Comes after the last line has been added, so the block is placed with its full content.
    status_->place();
}

void NativeSMSView::loadMoreAtEnd()
{
    // A request under way or a hidden list stops here. That matters because scrolling, range
    // changes and each render all call this method, often several times for one page.
    if (!model_.showsSentinel() || model_.loading() || !list_->isVisible())
        return;
    QScrollBar* bar = list_->verticalScrollBar();
    // A maximum of 0 means the rows fit without scrolling, so no scroll could ask for the next
    // page and it is requested at once. Otherwise the last 4 pixels count as the end: with a
    // maximum of 1000, a value of 996 loads and 995 does not.
    if (bar->maximum() == 0 || bar->value() >= bar->maximum() - 4)
        screen_.more();
}

void NativeSMSView::openThread(int row)
{
    screen_.openThread(row);
}

void NativeSMSView::openSetup()
{
    screen_.openSetup();
}

} // namespace tessary
