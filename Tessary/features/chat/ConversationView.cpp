/*
 * Builds the chat screen as a tree of widgets around one ConversationScreen, the page, and keeps
 * the widgets in step with it. The constructor wraps its inputs in ports, fills in absent effects
 * and hands them to the page, then builds the widgets, whose callbacks call the page. Change
 * signals from the page, the store, the app state, voice and dictation come back through
 * scheduleSync, and sync reads the page and pushes its values into the widgets. place, the last
 * step of sync, sets the geometry and stacking of the layers that no layout manages. Show, hide,
 * drag and application state events go to the page too.
 */
#include "Tessary/features/chat/ConversationView.h"

#include "Tessary/api/ConversationAPI.h"
#include "Tessary/features/chat/ChatStyle.h"
#include "Tessary/features/chat/ConversationComposerHost.h"
#include "Tessary/features/chat/ConversationDictationPort.h"
#include "Tessary/features/chat/ConversationDraftDictation.h"
#include "Tessary/features/chat/ConversationIdleVoice.h"
#include "Tessary/features/chat/ConversationReplySound.h"
#include "Tessary/features/chat/ConversationStorePort.h"
#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "Tessary/features/chat/ui/ConversationDecoration.h"
#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "Tessary/features/chat/ui/ConversationStatusRowsView.h"
#include "Tessary/features/chat/ui/ConversationTopBarView.h"
#include "Tessary/features/chat/ui/QuibbComposerContextView.h"
#include "Tessary/features/chat/ui/QuibbHeaderView.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/AccessibilityAnnouncer.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/style/Palette.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Hidden and suspended both count as background. A value outside the four cases falls through to
// active.
ConversationScreen::ScenePhase phaseOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ConversationScreen::ScenePhase::active;
    case Qt::ApplicationInactive: return ConversationScreen::ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: return ConversationScreen::ScenePhase::background;
    }
    return ConversationScreen::ScenePhase::active;
}

// "What can I help with?": the content of a chat with nothing in it yet.
QWidget* makeEmptyState()
{
    // Made without a parent: the stacked widget it is added to takes ownership.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("chat-empty-state"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    QFont titleFont = MiniDesignText::systemFont(28, QFont::Normal);
    // Replaces the system family but keeps the size of 28. The style hint lets Qt pick some serif
    // face where no family has the name "serif".
    titleFont.setFamilies({QStringLiteral("serif")});
    titleFont.setStyleHint(QFont::Serif);
    auto* title = new MiniDesignLabel(QObject::tr("What can I help with?"), titleFont, Palette::primaryText());
    title->setAlignment(Qt::AlignHCenter);
    auto* subtitle = new MiniDesignLabel(QObject::tr("Ask a question, share a file, or get something done."),
                                         MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText());
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setMaximumWidth(320);
    // Wrapped labels keep their height for the width only when the layout sizes them, so they
    // span their row and centre their lines rather than being aligned as a whole.
    auto* subtitleRow = new QHBoxLayout;
    // The label takes nearly all of a narrow row because of its stretch of 100. Once it reaches
    // its maximum of 320 the side stretches share the rest, so a row of 520 leaves about 100 on
    // each side.
    subtitleRow->addStretch(1);
    subtitleRow->addWidget(subtitle, 100);
    subtitleRow->addStretch(1);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addLayout(subtitleRow);
    layout->addStretch(1);
    return box;
}

// The outline the chat draws while a drag it would take hovers over it.
class DropOutline : public QWidget {
public:
    explicit DropOutline(QWidget* parent) : QWidget(parent)
    {
        // The outline covers the entire chat, so without this it would take the mouse events meant
        // for the widgets below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so half its width is added to keep the outer edge of the
        // stroke at the inset. With an inset of 4 and a width of 2, say, the path runs at 5 and
        // the stroke covers 4 to 6.
        const double inset = ChatStyle::dropOutlineInset + ChatStyle::dropOutlineWidth / 2;
        p.setPen(QPen(Palette::accent().current(), ChatStyle::dropOutlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPainting::continuousRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                               ChatStyle::dropOutlineRadius));
    }
};

} // namespace

// in.store and in.appState must not be null, as both are dereferenced here. The order of the steps
// matters: the ports come before the page that uses them, the page before the widgets whose
// callbacks capture it, and the signals and the first sync last.
ConversationView::ConversationView(Inputs in, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chat"));
    setAccessibleName(tr("Chat"));
    setAcceptDrops(true);
    sound_ = new ConversationReplySound(this);

    ownedStore_ = std::make_unique<ConversationStorePort>(*in.store);
    // A dictation port given by the caller wins, then one made over the dictation model, then one
    // that is made without a model. From here on the pointer is not null, so the page and the
    // connections below need no check.
    ConversationScreenDictation* dictation = in.dictation;
    if (!dictation && in.dictationModel) {
        ownedDictation_ = std::make_unique<ConversationDictationPort>(*in.dictationModel);
        dictation = ownedDictation_.get();
    } else if (!dictation) {
        ownedDictation_ = std::make_unique<ConversationDraftDictation>();
        dictation = ownedDictation_.get();
    }
    ConversationScreenVoice* voice = in.voice;
    if (!voice) {
        ownedVoice_ = std::make_unique<ConversationIdleVoice>();
        voice = ownedVoice_.get();
    }

    // A copy, so that the gaps can be filled before it is moved into the page. Each effect is
    // checked by itself: a caller may replace one and keep the desktop's own for the others.
    ConversationScreenEffects effects = in.effects;
    if (!effects.openExternally)
        effects.openExternally = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!effects.playReplySound)
        effects.playReplySound = [sound = sound_] { sound->play(); };
    if (!effects.announce)
        effects.announce = [this](const QString& text) { AccessibilityAnnouncer::announce(this, text); };
    if (!effects.resignFirstResponder) {
        // focusWidget is null when no widget of this application has the focus.
        effects.resignFirstResponder = [] {
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
        };
    }
    if (!effects.copyImage)
        effects.copyImage = [](const QImage& image) { QGuiApplication::clipboard()->setImage(image); };
    ConversationScreenNetwork network = in.network;
    if (!network.downloadFile) {
        network.downloadFile = [](QUrl url, QString token, QUuid id) {
            return ConversationAPI::shared().downloadFile(std::move(url), std::move(token), id);
        };
    }
    // Copied before network is moved into the page below, because the history view needs both
    // functions as well.
    const ConversationFileDrag::Download download = network.downloadFile;
    const auto linkPreview = network.linkPreview;

    // The page gets plain pointers to the ports, while the view keeps ownership of those it made
    // itself. This is why the destructor deletes the page by hand.
    page_ = new ConversationScreen({in.appState, ownedStore_.get(), voice, dictation, in.companion}, in.chatID,
                                   std::move(effects), std::move(network), std::move(in.parsers), this);
    // The callbacks below capture these two pointers rather than the view.
    ConversationScreen* page = page_;
    AppState* appState = in.appState;

    // The main layer: content area over the composer bar.
    main_ = new QWidget(this);
    content_ = new QStackedWidget;
    blank_ = new QWidget;
    empty_ = makeEmptyState();
    model_ = new ConversationTimelineRows(*ownedStore_, this);
    ConversationHistoryView::Callbacks callbacks;
    callbacks.olderWanted = [page] { page->loadOlder(); };
    callbacks.retry = [page](const ConversationMessage& message) { page->retry(message); };
    callbacks.openURL = [page](const QUrl& url) { page->openLink(url); };
    callbacks.openFile = [page](const ConversationFile& file) {
        page->openFile(file, ConversationFileAction::preview);
    };
    callbacks.fileAction = [page](const ConversationFile& file, ConversationFileAction action) {
        page->openFile(file, action);
    };
    callbacks.copyText = [](const QString& text) { Pasteboard::system().setText(text, false); };
    // The token is passed as a function, so each call reads the one that is current then rather
    // than the one at construction.
    history_ = new ConversationHistoryView(model_, {[appState] { return appState->token(); }, download, linkPreview},
                                           std::move(callbacks));
    // A stacked widget shows the first widget added to it, so the blank one is current until sync
    // chooses.
    content_->addWidget(blank_);
    content_->addWidget(empty_);
    content_->addWidget(history_);

    composerArea_ = new QWidget;
    composerArea_->setObjectName(QStringLiteral("composer-area"));
    // Both row views are given the same rows in sync. Each gets only the callbacks for its own
    // place, and the others stay empty.
    statusAbove_ = new ConversationStatusRowsView(
        ConversationStatusRowsView::Place::aboveComposer,
        {[page] { page->bannerAction(); }, [page] { page->dismissFileActionNotice(); }, {}});
    statusBelow_ = new ConversationStatusRowsView(ConversationStatusRowsView::Place::belowComposer,
                                                  {{}, {}, [page] { page->dismissVoiceNotice(); }});
    // The strip reads and writes the context and the draft through these functions, so the page
    // and its dictation port remain the one place where they are kept.
    contextStrip_ =
        new QuibbComposerContextView({[page] { return page->composerContext(); },
                                      [page](const QuibbComposerContext& c) { page->setComposerContext(c); }},
                                     {[page] { return page->ports().dictation->draft(); },
                                      [page](const QString& draft) { page->ports().dictation->setDraft(draft); }},
                                     false, false);
    // The composer keeps its own state in step with the page through the host; without an in-app
    // dictation model it offers no dictation.
    composerHost_ = new ConversationComposerHost(page_, this);
    composer_ = new ComposerView(composerHost_->state(), composerHost_, in.dictationModel);
    auto* area = new QVBoxLayout(composerArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(statusAbove_);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(16, 0, 16, 8);
    strip->addWidget(contextStrip_);
    area->addLayout(strip);
    area->addWidget(composer_);
    area->addWidget(statusBelow_);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    // The equal stretches centre the composer area, whose width is fixed in sync.
    bar->addStretch(1);
    bar->addWidget(composerArea_);
    bar->addStretch(1);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The content has the only stretch in the column, so it takes the height the composer area
    // leaves, and all of it when that area is hidden.
    column->addWidget(content_, 1);
    column->addLayout(bar);

    // Over the main layer: the launchpad, the top bar and the drop outline.
    launchpad_ = in.presenters.launchpad ? in.presenters.launchpad(this)
                                         : new PendingScreen(PendingScreen::unavailableText(), this);
    launchpad_->setObjectName(QStringLiteral("launchpad"));
    launchpad_->hide();
    // The capture effect is read back from the page, since the local effects were moved into it.
    header_ = new QuibbHeaderView({}, page_->effects().capture);
    topBar_ = new ConversationTopBarView(header_,
                                         {[page] { page->toggleLaunchpad(); }, [page] { page->openChats(); },
                                          [page] {
                                              // One callback with two meanings: it closes the
                                              // launchpad while that is open and starts voice
                                              // otherwise.
                                              if (page->launchpadOpen())
                                                  page->toggleLaunchpad();
                                              else
                                                  page->startVoice();
                                          }},
                                         this);
    connect(header_, &QuibbHeaderView::heightChanged, this, [page](int height) { page->setHeaderHeight(height); });
    auto* outline = new DropOutline(this);
    // sync and place look the outline up by this name, so the three strings must stay the same.
    outline->setObjectName(QStringLiteral("drop-outline"));
    outline->hide();

    presentations_ = new ConversationPresentationHost(this, page_, std::move(in.presenters));

    // All these sources end in the same full sync, so a new source needs only one more connection
    // and no update code of its own.
    connect(page_, &ConversationScreen::changed, this, &ConversationView::scheduleSync);
    connect(ownedStore_.get(), &ConversationScreenStore::changed, this, &ConversationView::scheduleSync);
    connect(appState, &AppState::didChange, this, &ConversationView::scheduleSync);
    connect(voice, &ConversationScreenVoice::stateChanged, this, &ConversationView::scheduleSync);
    connect(dictation, &ConversationScreenDictation::draftChanged, this, &ConversationView::scheduleSync);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ConversationView::applicationStateChanged);
    connect(composerHost_->state(), &ComposerState::focusedChanged, history_,
            [state = composerHost_->state(), history = history_] {
                // Only gaining the focus matters here; losing it does nothing.
                if (state->focused())
                    history->keyboardShown();
            });
    // Set before the first sync, which would otherwise take a token that is already there for a
    // change and call tokenChanged.
    tokenShown_ = appState->token();
    // Called directly, so the widgets have their values before the view is first shown.
    sync();
}

// The ports are held by unique_ptr members, which are destroyed only after this body has run.
// Deleting a child by hand also takes it off its Qt parent's list, so the base destructor doesn't
// delete it again.
ConversationView::~ConversationView()
{
    // The presentations, the composer and the page go before the ports they read.
    delete presentations_;
    presentations_ = nullptr;
    delete composer_;
    composer_ = nullptr;
    delete composerHost_;
    composerHost_ = nullptr;
    delete page_;
    page_ = nullptr;
}

// The widget chosen by the last sync, which can be one turn of the loop behind the page.
QWidget* ConversationView::contentArea() const
{
    return content_->currentWidget();
}

// Changes the page only. The widgets follow when sync reads launchpadOpen from it.
void ConversationView::setLaunchpadOpen(bool open)
{
    page_->setLaunchpadOpen(open);
}

// Gathers the changes of one turn into a single sync: the first call starts a zero timer and later
// ones return while the flag is set. With the view as its context, the timer does nothing once the
// view is gone.
void ConversationView::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct sync, from a resize for example, clears the flag, and the timer still waiting
        // then has nothing left to do.
        if (syncScheduled_)
            sync();
    });
}

void ConversationView::sync()
{
    // Cleared first, so that a change raised by the updates below can schedule another pass
    // instead of being dropped.
    syncScheduled_ = false;
    // Null once the destructor has deleted the page.
    if (!page_)
        return;
    const ConversationScreen& page = *page_;
    const ConversationScreenStore& store = *page.ports().store;
    AppState& appState = *page.ports().appState;
    const double width = conversationContentWidth(this->width(), true);
    const bool reduceMotion = Theme::traits().reduceMotion;

    switch (page.contentArea()) {
    case ConversationScreen::ContentArea::blank: content_->setCurrentWidget(blank_); break;
    case ConversationScreen::ContentArea::empty: content_->setCurrentWidget(empty_); break;
    case ConversationScreen::ContentArea::timeline: content_->setCurrentWidget(history_); break;
    }
    // Compared with the last token shown because sync runs for many other reasons, and the history
    // is to hear of real changes only.
    if (appState.token() != tokenShown_) {
        tokenShown_ = appState.token();
        history_->tokenChanged();
    }
    history_->setContentWidth(width);
    history_->setTopInset(page.timelineTopInset());
    history_->setOpeningFileURL(page.fileOpening().url);
    history_->setCheckingDelivery(store.isCheckingDelivery());
    history_->setLoadingOlder(page.ports().store->isLoadingOlder());
    history_->setReduceMotion(reduceMotion);
    history_->setComposerFocused(page.composerIsFocused());
    history_->setAssistantName(appState.assistantPreferences().name);

    composerArea_->setVisible(page.showsComposerArea());
    // The conversion cuts off the fraction: 700.8 becomes 700.
    composerArea_->setFixedWidth(int(width));
    const ConversationStatusRows rows = page.statusRows();
    statusAbove_->setRows(rows);
    statusBelow_->setRows(rows);
    // The strip is rebuilt only when what it shows changed.
    const QuibbComposerContext& context = page.composerContext();
    const auto id = [](const std::optional<QuibbHandoff>& h) { return h ? h->id.toString() : QString(); };
    // A key of what the strip depends on. Absent parts stay as empty entries, so an active handoff
    // A and a held A give different keys: A active with nothing else and a blank draft gives
    // "A||||blank|". The draft counts only as blank or not, so typing further into it doesn't
    // rebuild the strip.
    const QString strip = QStringList{id(context.active),
                                      id(context.held),
                                      context.held ? QString::number(int(context.held->behavior)) : QString(),
                                      id(context.removed()),
                                      KitPainting::isBlank(page.ports().dictation->draft()) ? QStringLiteral("blank")
                                                                                            : QStringLiteral("draft"),
                                      store.isSending() ? QStringLiteral("locked") : QString()}
                              .join(u'|');
    // stripShown_ starts empty while a key has at least its separators, so the first sync sets the
    // strip in any case.
    if (strip != stripShown_) {
        stripShown_ = strip;
        contextStrip_->setLocked(store.isSending()); // redraws the strip
    }
    composerHost_->sync();

    QuibbHeaderView::Fields header;
    header.activity = store.activityState();
    header.name = appState.assistantPreferences().name;
    header.color = appState.assistantPreferences().tint();
    header.connecting = store.isLoadingInitial();
    header.appearanceKnown = appState.assistantAppearanceKnown();
    header_->setFields(header);
    header_->setReduceMotion(reduceMotion);
    header_->setSceneActive(page.scenePhase() == ConversationScreen::ScenePhase::active);
    topBar_->setPresentation(page.topBar(), width);

    // Exactly one of the launchpad and the main layer is visible. The top bar belongs to neither
    // and stays.
    const bool launchpad = page.launchpadOpen();
    launchpad_->setVisible(launchpad);
    main_->setVisible(!launchpad);

    dropOutline_ = page.showsDropOutline();
    if (QWidget* outline = findChild<QWidget*>(QStringLiteral("drop-outline")))
        outline->setVisible(dropOutline_);
    presentations_->sync();
    // Last, because it uses the header's size hint, which the fields set above may have changed.
    place();
}

// Places the layers that are direct children of the view. The main layer fills it, running under
// the top bar, while the launchpad begins below the inset.
void ConversationView::place()
{
    main_->setGeometry(rect());
    const int inset = int(page_->timelineTopInset());
    launchpad_->setGeometry(rect().adjusted(0, inset, 0, 0));
    // At least 8 more than the header asks for. With a header hint of 70, an inset of 60 gives a
    // height of 78 and an inset of 90 gives 90.
    topBar_->setGeometry(0, 0, width(), std::max(inset, header_->sizeHint().height() + 8));
    // Raising repaints what is raised even when it already lies above: only when it doesn't. The bar
    // lies above the chat and the launchpad, the drop outline above everything.
    const QObjectList& order = children();
    if (order.indexOf(topBar_) < std::max(order.indexOf(main_), order.indexOf(launchpad_)))
        topBar_->raise();
    if (QWidget* outline = findChild<QWidget*>(QStringLiteral("drop-outline"))) {
        outline->setGeometry(rect());
        if (order.constLast() != outline)
            outline->raise();
    }
}

// Syncs at once rather than on the next turn, since the content width and the layers' geometry
// depend on the new size.
void ConversationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sync();
}

void ConversationView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a window is restored. Only being
    // shown by the application counts as appearing, and hideEvent uses the same test so that the
    // two stay paired.
    if (!event->spontaneous())
        page_->appear();
}

void ConversationView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        page_->disappear();
}

void ConversationView::applicationStateChanged(Qt::ApplicationState state)
{
    page_->setScenePhase(phaseOf(state));
}

void ConversationView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background().current());
    // The corner wash at the chat's lower trailing corner.
    const QRectF wash(width() - 300 + 80, height() - 100 + 20, 300, 100);
    ConversationDecoration::cornerWash(p, wash, Theme::traits().dark, false);
    // The upper left corner has a smaller one of 255 by 85, of which 155 by 31 is in sight.
    ConversationDecoration::cornerWash(p, QRectF(-100, -54, 300 * 0.85, 100 * 0.85), Theme::traits().dark, true);
}

// ---- drops ----

void ConversationView::dragEnterEvent(QDragEnterEvent* event)
{
    // An entering drag is offered as a moving one is.
    dragMoveEvent(event);
}

// Asked again on each move, because the page may stop taking drops while the drag hovers. It is
// told of a refusal too, which clears a target set by an earlier move.
void ConversationView::dragMoveEvent(QDragMoveEvent* event)
{
    const bool takes = page_->dropEnabled() && ConversationFileDrop::canHandle(*event->mimeData());
    page_->setFileDropTarget(takes);
    if (takes)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConversationView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    page_->setFileDropTarget(false);
}

void ConversationView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the target is cleared here, before any of the
    // returns.
    page_->setFileDropTarget(false);
    // Checked again, as this may have changed since the last move.
    if (!page_->dropEnabled()) {
        event->ignore();
        return;
    }
    // The page's answer decides what the source of the drag is told.
    if (page_->receiveDrop(ConversationDropItem::from(*event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace tessary
