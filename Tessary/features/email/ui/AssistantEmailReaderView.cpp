/*
 * Turns the model's state into an email thread on a page, plus the windows for an opened
 * attachment. A change in the model runs render(), which rebuilds the message boxes if the thread
 * differs, refreshes names and busy cards, replaces the loading or error lines, and ends in
 * present() for the preview window and save sheet. Cards work the other way, asking the model to
 * open a file or the screen to read a preview, which showPreview() hands back. built_,
 * previewShown_ and unsupportedShown_ record what was last shown, so an unrelated change disturbs
 * none of it.
 */
#include "Tessary/features/email/ui/AssistantEmailReaderView.h"

#include "Tessary/features/email/ui/AssistantEmailMessageViews.h"
#include "Tessary/features/email/ui/EmailLayout.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/TextCount.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>

namespace tessary {

// ---- save sheet ----

AssistantEmailSaveSheet::AssistantEmailSaveSheet(QString path, QWidget* parent)
    : KitSheet(parent, QSize(480, 420)), path_(std::move(path))
{
    setObjectName(QStringLiteral("email-save-sheet"));
    setWindowTitle(QFileInfo(path_).fileName());
    setWayOut(QStringLiteral("Done"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto* symbol = new QLabel(this);
    const double points = MiniDesignText::pointSize(TextStyle::largeTitle);
    // Adding 0.5 before the cut to int rounds to the nearest pixel: a side of 40.6 becomes 41, not
    // 40.
    setSymbolPicture(symbol, QStringLiteral("doc"), Palette::primaryText(), points,
                     int(SystemSymbol::side(points) + 0.5));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* name = emailText(QFileInfo(path_).fileName(), MiniDesignText::titleFont(), Palette::primaryText(), this);
    name->setFont(MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold));
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    auto* explanation =
        emailText(QStringLiteral("Preview unavailable. Save or share this file to open it in another app."),
                  MiniDesignText::font(TextStyle::body), Palette::secondaryText(), this);
    explanation->setAlignment(Qt::AlignHCenter);
    column->addWidget(explanation);
    auto* save = new MiniDesignAction(
        QStringLiteral("Save or share file"), QStringLiteral("square.and.arrow.up"), MiniDesignActionKind::primary,
        false, std::nullopt, std::nullopt, [this] { this->save(); }, this);
    save->setObjectName(QStringLiteral("save-or-share"));
    column->addWidget(save);
    column->addStretch(1);
}

// Proposes the file's own name in the downloads folder. open() returns at once, so the dialog
// lives on the heap and deletes itself on closing. Cancelling it selects no file, which leaves
// this sheet open for another try.
void AssistantEmailSaveSheet::save()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    auto* dialog =
        new QFileDialog(this, QStringLiteral("Save or share file"), QDir(folder).filePath(QFileInfo(path_).fileName()));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The copy has to come before accept(): that ends the sheet, and its finished signal makes the
    // reader call closeUnsupported() for the file being read here.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& target) {
        QFile in(path_);
        if (in.open(QIODevice::ReadOnly))
            PrivateFiles::write(target, in.readAll());
        accept();
    });
    KitKeyboardReturn::watch(dialog);
    dialog->open();
}

// ---- reader ----

AssistantEmailReaderView::AssistantEmailReaderView(EmailReaderScreen* screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, screen, parent), screen_(*screen), services_(screen->services()),
      model_(screen->store()), unsupported_(this)
{
    screen->attach(this);
    setObjectName(QStringLiteral("email-reader"));
    // The stretch goes in first and stays at the end, since render() inserts the thread at index 0
    // and the status lines right after it. It keeps a short thread at the top of the page.
    column()->addStretch(1);
    connect(&model_, &ChangeNotifier::changed, this, &AssistantEmailReaderView::render);
    connect(screen, &EmailReaderScreen::previewRead, this, &AssistantEmailReaderView::showPreview);
    // No change signal may come before the first show, so the page is filled once by hand; with
    // neither thread nor error yet, that gives the loading line.
    render();
}

// A preview can arrive after the thread was rebuilt; an ID with no card in cards_ is then ignored.
void AssistantEmailReaderView::showPreview(const QString& attachmentID, const AttachmentPreview& preview)
{
    const auto card = cards_.find(attachmentID);
    if (card != cards_.end())
        card->second->setPreview(preview.image, preview.snippet);
}

// The sheet has window() as its parent and wouldn't go with this view. Rejecting it in the
// destructor's body runs the finished handler while unsupported_ still exists.
AssistantEmailReaderView::~AssistantEmailReaderView()
{
    if (saveSheet_)
        saveSheet_->reject();
}

// The order is that of the map, which need not be the order on the page. The pointers hold until
// the next buildThread(), which schedules these cards for deletion.
std::vector<AssistantEmailAttachmentCard*> AssistantEmailReaderView::cards() const
{
    std::vector<AssistantEmailAttachmentCard*> out;
    for (const auto& [id, card] : cards_)
        out.push_back(card);
    return out;
}

// onAsk takes precedence, and with it the reader stays open as far as this method goes. Otherwise
// the handoff goes to returnToChat, if set, and the reader asks to be dismissed either way.
void AssistantEmailReaderView::ask()
{
    const QuibbHandoff handoff = model_.askHandoff();
    if (services_.onAsk) {
        services_.onAsk(handoff);
        return;
    }
    if (services_.returnToChat)
        services_.returnToChat(handoff);
    emit dismissRequested();
}

void AssistantEmailReaderView::render()
{
    // On the first run both threads may be empty and so equal; the threadBox_ test still forces a
    // build, because the status lines below are placed relative to that box. Skipping the build
    // for an unchanged thread keeps opened details and fetched previews as they are.
    if (!threadBox_ || model_.thread() != built_)
        buildThread();
    refreshLabels();
    // At most the card whose ID the model is opening turns busy; the same pass releases the one
    // before it.
    for (auto& [id, card] : cards_)
        card->setBusy(model_.opening() == id);

    // deleteLater() rather than delete, since this render may have been set off by the "Try again"
    // button inside the old widget. Hiding it first takes it off the page at once.
    if (status_) {
        status_->hide();
        status_->deleteLater();
    }
    status_ = new QWidget(this);
    QVBoxLayout* lines = flatColumn(status_, 12);
    // Loading shows just while there is neither thread nor error. An error is shown under a thread
    // that did load as well.
    if (!model_.thread() && !model_.error())
        lines->addWidget(new MiniDesignLabel(QStringLiteral("Loading email…"), MiniDesignText::font(TextStyle::body),
                                             Palette::secondaryText(), status_));
    if (const auto& error = model_.error()) {
        auto* text = emailText(*error, MiniDesignText::font(TextStyle::body), Palette::systemRed(), status_);
        text->setObjectName(QStringLiteral("email-error"));
        lines->addWidget(text);
        auto* retry = new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { screen_.readAgain(); }, status_);
        lines->addWidget(retry);
    }
    // Placed by the box's index, not a fixed one: with the thread at 0 the new lines go to 1,
    // ahead of old widgets still awaiting deletion and of the stretch.
    column()->insertWidget(column()->indexOf(threadBox_) + 1, status_);
    present();
}

// Replaces the whole thread box from the model's current thread. Without a thread the box stays
// empty but is still there, as render() needs it to place the status lines.
void AssistantEmailReaderView::buildThread()
{
    if (threadBox_) {
        threadBox_->hide();
        threadBox_->deleteLater();
    }
    // Both hold pointers into the old box, so they are emptied before it is deleted; otherwise a
    // late preview or name refresh would reach dead widgets.
    senders_.clear();
    cards_.clear();
    threadBox_ = new QWidget(this);
    column()->insertWidget(0, threadBox_);
    built_ = model_.thread();
    const AssistantEmailThread* thread = built_ ? &*built_ : nullptr;
    if (!thread)
        return;
    QVBoxLayout* column = flatColumn(threadBox_, 22);
    auto* title = emailText(model_.title(), MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                            Palette::primaryText(), threadBox_);
    title->setObjectName(QStringLiteral("email-subject"));
    column->addWidget(title);
    for (const AssistantEmailMessage& message : thread->messages.value_or(std::vector<AssistantEmailMessage>{})) {
        auto* box = new QWidget(threadBox_);
        QVBoxLayout* parts = flatColumn(box, 8);
        auto* senderRow = new QHBoxLayout;
        senderRow->setSpacing(12);
        auto* person = new MiniDesignPerson(QString(), 34, std::nullopt, box);
        person->setObjectName(QStringLiteral("sender-avatar"));
        senderRow->addWidget(person, 0, Qt::AlignTop);
        auto* who = new QVBoxLayout;
        who->setSpacing(5);
        auto* sender = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                           Palette::primaryText(), box);
        sender->setObjectName(QStringLiteral("sender"));
        who->addWidget(sender);
        // Name and avatar are left blank here and filled by refreshLabels(), which render() calls
        // next. The raw `from` is kept so that the name can be worked out again without a rebuild.
        senders_.push_back({message.from, sender, person, senderRow});
        if (const auto date = AssistantEmailPresentation::date(message.timestamp))
            who->addWidget(new MiniDesignLabel(
                formatDateTemplate(*date, u"MMMdjmm", services_.device.zone, services_.device.locale),
                MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), box));
        senderRow->addLayout(who, 1);
        parts->addLayout(senderRow);
        parts->addWidget(new AssistantEmailDetails(message, services_.device.locale, box));
        QWidget* body = assistantEmailBody(message, box);
        parts->addWidget(body);
        parts->addSpacing(16);
        // value_or() returns a temporary, which the const reference keeps alive to the end of this
        // pass of the loop.
        const auto& files = message.attachments.value_or(std::vector<AssistantEmailAttachment>{});
        if (!files.empty()) {
            parts->addWidget(kitDivider(box));
            auto* count = new MiniDesignLabel(
                QStringLiteral("%1 %2")
                    .arg(files.size())
                    .arg(files.size() == 1 ? QStringLiteral("attachment") : QStringLiteral("attachments")),
                MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), box);
            count->setObjectName(QStringLiteral("attachment-count"));
            parts->addWidget(count);
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(12);
            grid->setVerticalSpacing(12);
            for (size_t i = 0; i < files.size(); ++i) {
                const AssistantEmailAttachment& file = files[i];
                // The lambdas copy `file`, because the reference points into a list that ends with
                // this pass while the card can be tapped much later.
                auto* card = new AssistantEmailAttachmentCard(
                    file, [this, file] { model_.open(file); }, box);
                connect(card, &AssistantEmailAttachmentCard::previewWanted, this,
                        [this, file] { screen_.readPreview(file); });
                cards_[file.attachment_id] = card;
                // Two cards to a row: index 2 lands in row 1, column 0, and index 3 in row 1,
                // column 1.
                grid->addWidget(card, int(i / 2), int(i % 2));
            }
            // Equal stretch gives both columns the same share of the width, also when a lone card
            // leaves the second one empty.
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
            parts->addLayout(grid);
        }
        column->addWidget(box);
    }
    auto* askButton = new AskQuibbButton(
        services_.assistantName(),
        QStringLiteral("Ask ") + services_.assistantName() + QStringLiteral(" about this email"), [this] { ask(); },
        threadBox_);
    askButton->setObjectName(QStringLiteral("ask-about-email"));
    column->addSpacing(8);
    column->addWidget(askButton);
    column->addSpacing(8);
}

// Runs on every render, because a sender's label can change while the thread stays the same. A
// label that is unchanged and not empty is skipped, which spares its avatar from being replaced.
void AssistantEmailReaderView::refreshLabels()
{
    const QString name = services_.assistantName();
    for (Sender& sender : senders_) {
        const QString text = model_.senderLabel(sender.from, name);
        if (sender.label->text() == text && !sender.label->text().isEmpty())
            continue;
        sender.label->setText(text);
        // The avatar's initial follows the name the sender goes by.
        auto* person = new MiniDesignPerson(firstGrapheme(text).toString().toUpper(), 34, std::nullopt,
                                            sender.avatar->parentWidget());
        person->setObjectName(QStringLiteral("sender-avatar"));
        // replaceWidget() hands back the old layout item, which the caller must delete. The old
        // avatar isn't deleted with it and is hidden and released separately.
        delete sender.row->replaceWidget(sender.avatar, person);
        sender.avatar->hide();
        sender.avatar->deleteLater();
        sender.avatar = person;
    }
}

void AssistantEmailReaderView::present()
{
    // The preview window: one file at a time, over the application's window.
    if (model_.previewPath() != previewShown_) {
        // Recorded before any window is closed or opened, so a render set off meanwhile finds
        // nothing new to show. An empty path just closes the old window.
        previewShown_ = model_.previewPath();
        if (ConversationPreviewWindow* old = preview_.data()) {
            preview_.clear();
            old->close();
            old->deleteLater();
        }
        if (previewShown_) {
            QPointer<AssistantEmailReaderView> self(this);
            // Copied now, since the model can't be asked for it once the reader is gone. The
            // window belongs to window() and can outlive the reader, hence the guarded pointer as
            // well.
            const QString folder = model_.directory();
            preview_ = new ConversationPreviewWindow(
                *previewShown_,
                [self, folder] {
                    // The reader may be gone by then: the folder goes all the same.
                    if (self)
                        self->model_.closePreview();
                    else
                        PrivateFiles::removeFolder(folder);
                },
                window());
            preview_->setWindowModality(Qt::WindowModal);
            preview_->setAttribute(Qt::WA_DeleteOnClose);
            preview_->show();
        }
    }
    // The save sheet, only while the mini app is on screen; a file it can't show now goes at once.
    if (model_.unsupportedPath() != unsupportedShown_) {
        unsupportedShown_ = model_.unsupportedPath();
        if (saveSheet_) {
            // Without this, rejecting the old sheet would run its finished handler, which would
            // release unsupported_ and call closeUnsupported() when the model already holds the
            // next file.
            saveSheet_->disconnect(this);
            saveSheet_->reject();
        }
        if (unsupportedShown_) {
            if (!unsupported_.set(true)) {
                // Queued, so the model is changed after this render has returned and not in the
                // middle of its own change signal.
                QMetaObject::invokeMethod(
                    this, [this] { model_.dropUnsupported(); }, Qt::QueuedConnection);
                return;
            }
            saveSheet_ = new AssistantEmailSaveSheet(*unsupportedShown_, window());
            saveSheet_->setAttribute(Qt::WA_DeleteOnClose);
            // finished comes for accept and reject alike, so a saved file and a dismissed sheet
            // end the same way.
            connect(saveSheet_, &QDialog::finished, this, [this] {
                unsupported_.set(false);
                model_.closeUnsupported();
            });
            saveSheet_->open();
        }
    }
}

} // namespace tessary
