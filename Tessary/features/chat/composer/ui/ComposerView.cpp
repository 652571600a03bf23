/*
 * Assembles the whole composer and keeps it in step with the draft state, the attachments and the
 * dictation. Their change signals lead to refresh(), which takes a snapshot through inputs(), has
 * ComposerPresentation decide what to show, and applies the result to widgets that are built once.
 * Typing runs the other way: textEdited() limits the text and stores it in the state, whose signal
 * comes back through syncText(). Buttons, Return and menu commands share the same methods, and
 * sending, stopping and received pictures end at the delegate.
 */
#include "Tessary/features/chat/composer/ui/ComposerView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/chat/composer/ComposerStyle.h"
#include "Tessary/features/chat/composer/ui/ComposerAttachmentStrip.h"
#include "Tessary/features/chat/composer/ui/ComposerControls.h"
#include "Tessary/features/chat/composer/ui/ComposerDictationBar.h"
#include "Tessary/features/chat/composer/ui/ComposerTextEdit.h"
#include "Tessary/features/chat/composer/ui/ConversationCameraPicker.h"
#include "Tessary/features/chat/ui/ConversationContextCard.h"
#include "Tessary/features/chat/ui/QuibbComposerContextView.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/DesktopMenuTarget.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tessary {

namespace {

using State = ConversationDictation::State;

// The rounded surface the composer's rows sit on, with its outline and a soft shadow below.
void paintComposerBox(QPainter& p, const QRect& rect)
{
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its straight
    // edges sharp.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor shadow = Palette::accent().current();
    // Four faint layers add up to a soft edge. Each is one pixel wider on both sides and two lower
    // than the one before: step 0 lies 3 below the box at the same width, step 3 lies 9 below it
    // and is 6 wider. The box is filled afterwards and covers the part behind it.
    for (int step = 0; step < 4; ++step) {
        shadow.setAlphaF(0.025);
        KitPainting::fill(p, box.adjusted(-step, 3 + step * 2, step, 3 + step * 2), ComposerStyle::boxRadius + step,
                          shadow);
    }
    KitPainting::fill(p, box, ComposerStyle::boxRadius, Palette::surface().current());
    p.setPen(QPen(Palette::controlOutline().current(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(KitPainting::continuousRect(box, ComposerStyle::boxRadius));
}

// The picture patterns appear in both filters, so a new picture format has to be added to each.
const QString attachableFilter = QStringLiteral("Attachable files (*.pdf *.txt *.text *.md *.csv *.png *.jpg *.jpeg "
                                                "*.gif *.webp *.bmp *.heic *.avif *.tif *.tiff)");
const QString pictureFilter =
    QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.avif *.tif *.tiff)");

} // namespace

// Children are built first, then the signals are connected, and syncText() and refresh() run last
// to bring the finished widgets to the current state. The state and the dictation may each be
// null; their signals are then not connected.
ComposerView::ComposerView(ComposerState* state, ComposerDelegate* delegate, ConversationDictation* dictation,
                           QWidget* parent)
    : QWidget(parent), state_(state), delegate_(delegate), dictation_(dictation)
{
    // The token is fetched through a callback each time it is needed, so the attachments work with
    // the delegate's current one rather than a copy from construction.
    attachments_ = new ComposerAttachments(
        state, [this]() -> std::optional<QString> { return delegate_ ? delegate_->composerToken() : std::nullopt; },
        this);
    // Kept in a member because inputs() runs on every refresh; the attach button looks again
    // before its menu opens.
    cameraAvailable_ = ConversationCameraPicker::isAvailable();

    auto* column = paddedColumn(this,
                                {ComposerStyle::outerPaddingH, ComposerStyle::outerPaddingV,
                                 ComposerStyle::outerPaddingH, ComposerStyle::outerPaddingV},
                                8);

    noticeRow_ = new QWidget(this);
    auto* noticeLayout = paddedRow(noticeRow_, {8, 0, 8, 0}, 8);
    notice_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), noticeRow_);
    notice_->setWordWrap(true);
    auto* dismiss = new KitSymbolButton(QStringLiteral("xmark"), TextStyle::footnote, Palette::secondaryText(),
                                        ComposerStyle::control, noticeRow_);
    dismiss->setAccessibleName(QStringLiteral("Dismiss microphone notice"));
    connect(dismiss, &QAbstractButton::clicked, this, &ComposerView::dismissNotice);
    noticeLayout->addWidget(notice_, 1);
    noticeLayout->addWidget(dismiss);
    column->addWidget(noticeRow_);

    box_ = new KitSurface(paintComposerBox, this);
    auto* boxColumn = paddedColumn(
        box_,
        {ComposerStyle::boxPadding, ComposerStyle::boxPadding, ComposerStyle::boxPadding, ComposerStyle::boxPadding},
        8);

    contextRow_ = new QWidget(box_);
    contextRow_->setObjectName(QStringLiteral("quibb-composer-context"));
    contextRow_->setAccessibleName(QStringLiteral("quibb-composer-context"));
    auto* contextLayout = new QHBoxLayout(contextRow_);
    contextLayout->setContentsMargins(6, 0, 6, 0);
    // The stretch stays behind the context card, which rebuildContextCard() inserts at index 0, so
    // the card sits at the left.
    contextLayout->addStretch(1);
    boxColumn->addWidget(contextRow_);

    strip_ = new ComposerAttachmentStrip([this](const QUuid& id) { attachments_->removeImage(id); }, box_);
    boxColumn->addWidget(strip_);

    // A second home for the text field. refresh() moves the field between this row and the
    // controls row.
    textRow_ = new QWidget(box_);
    auto* textLayout = new QHBoxLayout(textRow_);
    textLayout->setContentsMargins(8, 0, 8, 0);
    boxColumn->addWidget(textRow_);

    controls_ = new QWidget(box_);
    auto* row = flatRow(controls_, ComposerStyle::rowSpacing);
    controls_->setMinimumHeight(ComposerStyle::control);
    boxColumn->addWidget(controls_);

    attach_ = new ComposerCircleButton(QStringLiteral("plus"), 22, false, QStringLiteral("Add attachment"), controls_);
    menu_ = new QMenu(attach_);
    filesAction_ = menu_->addAction(QStringLiteral("Files"), this, &ComposerView::chooseFiles);
    pasteAction_ = menu_->addAction(QStringLiteral("Paste"), this, &ComposerView::pasteImages);
    cameraAction_ = menu_->addAction(QStringLiteral("Camera"), this, &ComposerView::openCamera);
    photosAction_ = menu_->addAction(QStringLiteral("Photo Library"), this, &ComposerView::chooseFromPictures);
    setSymbolIcon(filesAction_, menu_, QStringLiteral("doc"), Palette::primaryText(), 14);
    setSymbolIcon(cameraAction_, menu_, QStringLiteral("camera"), Palette::primaryText(), 14);
    setSymbolIcon(photosAction_, menu_, QStringLiteral("photo.on.rectangle"), Palette::primaryText(), 14);
    connect(attach_, &QAbstractButton::clicked, this, [this] {
        // A camera plugged in or out since the last look counts now, before the menu shows.
        if (const bool camera = ConversationCameraPicker::isAvailable(); camera != cameraAvailable_) {
            cameraAvailable_ = camera;
            refresh();
        }
        // Opens the menu above the button, with its lower edge at the button's top: for a menu 120
        // high and a button at y 800, the menu starts at y 680.
        menu_->popup(attach_->mapToGlobal(QPoint(0, -menu_->sizeHint().height())));
    });

    text_ = new ComposerTextEdit(controls_);
    text_->setAccessibleName(QStringLiteral("Message"));
    // The event filter carries the field's focus changes into the state.
    text_->installEventFilter(this);
    dictate_ = new ComposerCircleButton(QStringLiteral("mic"), 20, false, QStringLiteral("Dictate message"), controls_);
    extraStop_ =
        new ComposerCircleButton(QStringLiteral("stop.fill"), 14, true, QStringLiteral("Stop all work"), controls_);
    stop_ = new ComposerCircleButton(QStringLiteral("stop.fill"), 14, true, QStringLiteral("Stop all work"), controls_);
    send_ = new ComposerSendButton(controls_);
    // The bar shares the row with the normal controls. refresh() hides those while the bar shows,
    // so its stretch gives it the full width.
    bar_ = new ComposerDictationBar(dictation_, controls_);
    row->addWidget(attach_);
    row->addWidget(text_, 1);
    row->addWidget(dictate_);
    row->addWidget(extraStop_);
    row->addWidget(stop_);
    row->addWidget(send_);
    row->addWidget(bar_, 1);
    column->addWidget(box_);

    error_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::destructive(), this);
    error_->setWordWrap(true);
    column->addWidget(error_);

    menuTarget_ = new DesktopMenuTarget(this);
    menuTarget_->setPerform([this](DesktopMenuCommand command) { perform(command); });

    // The state gives up focus before dictation starts, which takes the keyboard away from the
    // text field.
    connect(dictate_, &QAbstractButton::clicked, this, [this] {
        if (state_)
            state_->setFocused(false);
        if (dictation_)
            dictation_->start();
    });
    connect(extraStop_, &QAbstractButton::clicked, this, [this] { delegate_->composerStop(); });
    connect(stop_, &QAbstractButton::clicked, this, [this] { delegate_->composerStop(); });
    connect(send_, &QAbstractButton::clicked, this, &ComposerView::send);
    // Return sends, as the menu's send command does, whenever the text field is shown.
    connect(text_, &ComposerTextEdit::returnPressed, this, [this] {
        if (!presentation().showsBar)
            send();
    });
    connect(text_, &ComposerTextEdit::receive, this,
            [this](QList<ConversationDropItem> items) { delegate_->composerReceive(std::move(items)); });
    // Fires for changes made by code as well as by typing; textEdited() tells them apart by
    // syncing_.
    connect(text_, &QPlainTextEdit::textChanged, this, &ComposerView::textEdited);

    if (state_) {
        // Covers drafts set from outside the field, such as the context chips' binding or the
        // clearing in send().
        connect(state_, &ComposerState::draftChanged, this, [this] {
            syncText();
            refresh();
        });
        connect(state_, &ComposerState::attachmentsChanged, this, &ComposerView::refresh);
        connect(state_, &ComposerState::flagsChanged, this, &ComposerView::refresh);
        connect(state_, &ComposerState::selectedContextChanged, this, &ComposerView::refresh);
        // Focus is mirrored both ways: this handler moves the keyboard focus after the state, and
        // eventFilter() updates the state after the keyboard. The hasFocus() tests leave a field
        // alone that already agrees.
        connect(state_, &ComposerState::focusedChanged, this, [this] {
            if (state_->focused() && !text_->hasFocus())
                text_->setFocus(Qt::OtherFocusReason);
            else if (!state_->focused() && text_->hasFocus())
                text_->clearFocus();
            refresh();
        });
        // The list also signals when it becomes empty, and then there is nothing to take.
        connect(state_, &ComposerState::droppedFilesChanged, this, [this] {
            if (!state_->droppedFiles().isEmpty())
                attachments_->takeDroppedFiles();
        });
    }
    connect(attachments_, &ComposerAttachments::changed, this, &ComposerView::refresh);
    if (dictation_)
        connect(dictation_, &ConversationDictation::changed, this, &ComposerView::dictationChanged);
    // Recorded now, so that the first change signal counts as a new state only if the state really
    // differs.
    lastDictationState_ = dictationState();
    syncText();
    refresh();
}

ComposerView::~ComposerView() = default;

// Call this at most once, since each call inserts another chip row at the top and leaves the
// earlier one in place. The draft binding looks up state_ on every use and gives an empty draft
// when there is none.
void ComposerView::setContextBinding(KitBinding<QuibbComposerContext> context)
{
    context_ = std::move(context);
    KitBinding<QString> draft{[this] { return state_ ? state_->draft() : QString(); },
                              [this](const QString& text) {
                                  if (state_)
                                      state_->setDraft(text);
                              }};
    chips_ = new QuibbComposerContextView(*context_, draft, state_ && state_->flags().sending, false, this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, chips_);
    contextChanged();
}

// Copies the active context from the binding into the state, from which the context card and
// send() read it. The chips read the binding themselves, so they are refreshed separately. Call it
// whenever the bound value changes.
void ComposerView::contextChanged()
{
    if (context_ && state_)
        state_->setSelectedContext(context_->get().active);
    if (chips_)
        chips_->refresh();
    refresh();
}

// The line limit changes the field's height at once; the flag itself reaches the layout rules
// through inputs().
void ComposerView::setAccessibilitySize(bool accessibilitySize)
{
    accessibilitySize_ = accessibilitySize;
    text_->setMaxLines(accessibilitySize ? ComposerStyle::visibleLinesLarge : ComposerStyle::visibleLines);
    refresh();
}

State ComposerView::dictationState() const
{
    return dictation_ ? dictation_->state() : State::idle;
}

// Gathers everything the presentation depends on into one value, so the rules need no access to
// widgets or live objects. Without a state the related fields keep their defaults.
ComposerInputs ComposerView::inputs() const
{
    ComposerInputs in;
    if (state_) {
        in.draft = state_->draft();
        in.attachmentCount = qsizetype(state_->attachments().size());
        in.flags = state_->flags();
        in.focused = state_->focused();
        in.hasContext = state_->selectedContext().has_value();
    }
    in.dictation = dictationState();
    in.pendingSubmission = dictation_ && dictation_->hasPendingSubmission();
    in.preparing = attachments_->preparing();
    in.dismissedNotice = dismissedNotice_;
    in.accessibilitySize = accessibilitySize_;
    in.canStartVoice = delegate_ && delegate_->composerCanStartVoice();
    in.cameraAvailable = cameraAvailable_;
    return in;
}

ComposerPresentation ComposerView::presentation() const
{
    // A missing dictation looks like an idle one in the inputs, so the rules cannot tell the
    // difference. The button and the menu command are therefore taken out here.
    ComposerPresentation p = ComposerPresentation::of(inputs());
    if (!dictation_) {
        p.showsDictate = false;
        p.commands.remove(DesktopMenuCommand::dictation);
    }
    return p;
}

// The dictation also signals while its state stays the same, for instance for new levels.
// Comparing states keeps a dismissed notice dismissed through those signals, and forgets the
// dismissal once the state moves on, so a later return to the same state can show its notice
// again.
void ComposerView::dictationChanged()
{
    const State now = dictationState();
    if (lastDictationState_ != now) {
        lastDictationState_ = now;
        dismissedNotice_.reset();
    }
    refresh();
}

// Runs on every refresh, so it returns early when the context is the one already shown and a card
// exists exactly when there is a context. Otherwise the old card is deleted, which also takes it
// out of the layout, and a new one is made if needed.
void ComposerView::rebuildContextCard()
{
    const std::optional<QuibbHandoff> context = state_ ? state_->selectedContext() : std::nullopt;
    if (context == shownContext_ && (contextCard_ != nullptr) == context.has_value())
        return;
    shownContext_ = context;
    delete contextCard_;
    contextCard_ = nullptr;
    if (context) {
        contextCard_ = new ConversationContextCard(
            context->display(), [this] { delegate_->composerRemoveContext(); }, contextRow_);
        static_cast<QHBoxLayout*>(contextRow_->layout())->insertWidget(0, contextCard_);
    }
}

// Safe to call at any time and as often as needed: it derives everything from the current inputs
// and keeps no history. New things to show belong in the presentation and are applied here.
void ComposerView::refresh()
{
    if (!state_)
        return;
    const ComposerPresentation p = presentation();
    const bool composing = !p.showsBar;

    noticeRow_->setVisible(p.notice.has_value());
    notice_->setText(p.notice.value_or(QString()));

    rebuildContextCard();
    contextRow_->setVisible(p.showsContext);
    strip_->setAttachments(state_->attachments());
    strip_->setVisible(p.showsStrip);

    QLayout* wanted = p.textOnOwnRow ? textRow_->layout() : controls_->layout();
    // Moves the field only when its row really changes. Giving a widget a new parent hides it, so
    // doing this on every keystroke would disturb typing. Its visibility is set after the move for
    // the same reason.
    if (text_->parentWidget() != wanted->parentWidget()) {
        if (p.textOnOwnRow)
            static_cast<QHBoxLayout*>(wanted)->addWidget(text_);
        else
            static_cast<QHBoxLayout*>(wanted)->insertWidget(1, text_, 1);
    }
    textRow_->setVisible(p.textOnOwnRow);
    text_->setVisible(p.showsText);
    text_->setHostEnabled(p.inputHostEnabled);
    text_->setPlaceholderText(QStringLiteral("Message ")
                              + (delegate_ ? delegate_->composerAssistantName() : QStringLiteral("Quibb")));

    attach_->setVisible(composing);
    attach_->setEnabled(p.menuEnabled);
    filesAction_->setEnabled(p.filesEnabled);
    pasteAction_->setEnabled(p.pasteEnabled);
    cameraAction_->setEnabled(p.cameraEnabled);
    photosAction_->setEnabled(p.photosEnabled);
    dictate_->setVisible(composing && p.showsDictate);
    dictate_->setEnabled(p.dictateEnabled);
    extraStop_->setVisible(composing && p.showsExtraStop);
    // Stop and send share the last place in the row, and lastIsStop picks one of them. While the
    // bar shows, both are hidden.
    stop_->setVisible(composing && p.lastIsStop);
    send_->setVisible(composing && !p.lastIsStop);
    send_->setEnabled(p.canSend);
    send_->setLook(p.canSend, p.sendBusy);
    send_->setAccessibleName(p.sendLabel);
    bar_->setVisible(p.showsBar);
    bar_->setRequiresReview(state_->flags().requiresDictationReview);

    // The error belongs to the attachments, whose changed signal also leads here, so it appears
    // and goes without further calls.
    error_->setVisible(attachments_->error().has_value());
    error_->setText(attachments_->error().value_or(QString()));
    // A chat screen kept alive behind the selected one offers nothing: commands go to the chat in view.
    menuTarget_->setEnabledCommands(isVisible() ? p.commands : DesktopMenuCommandSet{});
    if (chips_)
        chips_->setLocked(state_->flags().sending);
}

// Writes the state's draft into the field. The comparison matters: after ordinary typing both
// texts are equal, and replacing the text anyway would throw the cursor to the end on every key.
// While syncing_ is set, textEdited() ignores the change that setPlainText() reports.
void ComposerView::syncText()
{
    if (!state_ || text_->toPlainText() == state_->draft())
        return;
    syncing_ = true;
    text_->setPlainText(state_->draft());
    text_->moveCursor(QTextCursor::End);
    syncing_ = false;
}

void ComposerView::textEdited()
{
    if (syncing_ || !state_)
        return;
    const QString proposed = text_->toPlainText();
    // The rules see the old draft and the new text. If "abcd" comes back as "abc", the field is
    // rewritten to "abc" with the cursor at the end, and the state stores "abc". The draftChanged
    // signal then finds both equal in syncText() and stops there.
    const QString limited = ConversationComposerRules::limitedDraft(state_->draft(), proposed);
    if (limited != proposed) {
        syncing_ = true;
        text_->setPlainText(limited);
        text_->moveCursor(QTextCursor::End);
        syncing_ = false;
    }
    state_->setDraft(limited);
}

// Return and the menu command arrive here without looking at the send button, so canSend is
// checked again.
void ComposerView::send()
{
    if (!state_ || !presentation().canSend)
        return;
    // Text, attachments and context are copied before the state is cleared, since clearing empties
    // the very values that are to be sent.
    const std::optional<QString> text = ConversationComposerRules::sentText(state_->draft());
    std::vector<ConversationPreparedImage> attachments = state_->attachments();
    const std::optional<QuibbHandoff> context = state_->selectedContext();
    // While a dictated text is under review it stays for the user to see what went.
    if (dictationState() != State::review) {
        state_->setDraft(QString());
        state_->setAttachments({});
    }
    attachments_->clearError();
    // The delegate comes last, when the composer is already cleared, so anything it writes to the
    // draft in response is not wiped.
    delegate_->composerSend(text, std::move(attachments), context);
}

void ComposerView::dismissNotice()
{
    const State now = dictationState();
    // Noted before clearBlocked(), which can lead into dictationChanged() and reset the dismissal.
    // Set afterwards, it would outlast the blocked state and could hide the next notice of that
    // kind.
    dismissedNotice_ = now;
    if (now == State::blocked && dictation_)
        dictation_->clearBlocked();
    refresh();
}

// Runs menu commands through the same paths as the buttons. Focus only sets the state, and the
// focusedChanged handler moves the keyboard. Commands the composer does not know are ignored.
void ComposerView::perform(DesktopMenuCommand command)
{
    switch (command) {
    case DesktopMenuCommand::attach: chooseFiles(); break;
    case DesktopMenuCommand::focus:
        if (state_)
            state_->setFocused(true);
        break;
    case DesktopMenuCommand::send: send(); break;
    case DesktopMenuCommand::dictation:
        if (!dictation_)
            break;
        // One command toggles dictation: during a recording it stops without sending, otherwise it
        // starts one.
        if (dictation_->state() == State::recording) {
            dictation_->stop(false);
        } else {
            if (state_)
                state_->setFocused(false);
            dictation_->start();
        }
        break;
    case DesktopMenuCommand::live:
        if (delegate_)
            delegate_->composerStartVoice();
        break;
    default: break;
    }
}

// open() returns at once and the choice arrives later, so the handler holds the attachments
// through a QPointer and does nothing if they are gone. The dialog deletes itself when closed.
void ComposerView::chooseFiles()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Attach Files"), QDir::homePath());
    dialog->setObjectName(QStringLiteral("composer-files"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(attachableFilter);
    QPointer<ComposerAttachments> attachments(attachments_);
    // Qt's own dialog reports a choice only through accepted(), not urlsSelected.
    connect(dialog, &QDialog::accepted, this, [attachments, dialog] {
        if (attachments)
            attachments->importFiles(dialog->selectedUrls(), std::nullopt);
    });
    KitKeyboardReturn::watch(dialog);
    dialog->open();
}

// Works like chooseFiles(), but starts in the user's pictures folder, offers only pictures and
// hands the choice to addPickedPhotos().
void ComposerView::chooseFromPictures()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Photo Library"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setObjectName(QStringLiteral("composer-photos"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(pictureFilter);
    QPointer<ComposerAttachments> attachments(attachments_);
    // Qt's own dialog reports a choice only through accepted(), not urlsSelected.
    connect(dialog, &QDialog::accepted, this, [attachments, dialog] {
        if (attachments)
            attachments->addPickedPhotos(dialog->selectedUrls());
    });
    KitKeyboardReturn::watch(dialog);
    dialog->open();
}

// Takes only the pictures from the clipboard and leaves any text alone, unlike a paste into the
// field. They go straight to the delegate without the field's queue, and a clipboard without
// pictures does nothing.
void ComposerView::pasteImages()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !delegate_)
        return;
    QList<ConversationDropItem> pictures;
    for (const ConversationDropItem& item : ConversationDropItem::from(*mime))
        if (item.isImage())
            pictures.append(item);
    if (!pictures.isEmpty())
        delegate_->composerReceive(std::move(pictures));
}

void ComposerView::openCamera()
{
    QPointer<ComposerAttachments> attachments(attachments_);
    ConversationCameraPicker::open(
        [attachments](std::optional<QByteArray> photo) {
            if (attachments)
                attachments->addCapturedPhoto(std::move(photo));
        },
        this);
}

// Only watches: the result comes from the base class, so the field still handles its focus events
// itself.
bool ComposerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text_ && state_) {
        if (event->type() == QEvent::FocusIn)
            state_->setFocused(true);
        else if (event->type() == QEvent::FocusOut) {
            // A menu borrows the keyboard and hands it back: for the window the field keeps the focus, so
            // the menu opened over it still offers to send.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                state_->setFocused(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// isVisible() decides in refresh() whether menu commands are offered. It is already true here, so
// the commands come back as soon as the screen shows.
void ComposerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

// The counterpart of showEvent(): isVisible() is already false, so this refresh withdraws the menu
// commands.
void ComposerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    refresh();
}

// Nothing is drawn here, because box_ paints the rounded surface itself; the padding around it
// shows what lies behind.
void ComposerView::paintEvent(QPaintEvent*) { }

} // namespace tessary
