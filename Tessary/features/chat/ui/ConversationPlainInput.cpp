/*
 * Keeps a one-line composer and the page's state in step. Typing goes to the draft in the page's
 * dictation port, and sync() brings the draft, the button states, the staged images and the
 * context chip back into the widgets. Dropped files become prepared images at the start of sync().
 * Focus travels both ways: the event filter reports it to the page, and sync() applies what the
 * page holds.
 */
#include "Tessary/features/chat/ui/ConversationPlainInput.h"

#include "Tessary/features/chat/ConversationScreen.h"
#include "Tessary/features/chat/ui/ConversationContextCard.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Goes by the lower-cased last suffix and never reads the content: "Photo.JPG" gives image/jpeg,
// while "a.tar.gz" gives nothing, and importDroppedFiles then skips the file.
std::optional<QString> mimeTypeOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf")
        return QStringLiteral("application/pdf");
    if (ext == u"txt")
        return QStringLiteral("text/plain");
    if (ext == u"csv")
        return QStringLiteral("text/csv");
    if (ext == u"jpg" || ext == u"jpeg")
        return QStringLiteral("image/jpeg");
    // For these four the subtype is the suffix itself; "jpg" is handled apart because its subtype
    // is "jpeg".
    if (ext == u"png" || ext == u"gif" || ext == u"webp" || ext == u"avif")
        return QStringLiteral("image/") + ext;
    return std::nullopt;
}

} // namespace

ConversationPlainInput::ConversationPlainInput(ConversationScreen* page, QWidget* parent)
    : QWidget(parent), page_(page), field_(new QLineEdit), send_(new KitTextButton(tr("Send"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44, 64)),
      stop_(new KitTextButton(tr("Stop"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44, 64)),
      clearAttachments_(new KitTextButton(tr("Remove"), MiniDesignText::font(TextStyle::footnote), 32)),
      attachments_(new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText())),
      attachmentsRow_(new QWidget), chipHost_(new QWidget)
{
    field_->setObjectName(QStringLiteral("composer-draft"));
    field_->setAccessibleName(tr("Message"));
    field_->setPlaceholderText(tr("Message %1").arg(page_->ports().appState->assistantPreferences().name));
    field_->setFont(MiniDesignText::font(TextStyle::body));
    field_->setFrame(false);
    field_->setMinimumHeight(44);
    field_->installEventFilter(this);
    send_->setObjectName(QStringLiteral("composer-send"));
    send_->setAccessibleName(tr("Send"));
    stop_->setObjectName(QStringLiteral("composer-stop"));
    stop_->setAccessibleName(tr("Stop"));

    auto* chipLayout = new QHBoxLayout(chipHost_);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    auto* attachmentsLayout = new QHBoxLayout(attachmentsRow_);
    attachmentsLayout->setContentsMargins(4, 0, 4, 0);
    attachmentsLayout->addWidget(attachments_);
    attachmentsLayout->addWidget(clearAttachments_);
    attachmentsLayout->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 0, 6, 0);
    row->addWidget(field_, 1);
    row->addWidget(stop_);
    row->addWidget(send_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 6, 16, 12);
    column->setSpacing(6);
    column->addWidget(chipHost_);
    column->addWidget(attachmentsRow_);
    column->addLayout(row);

    // textEdited comes from the user's edits only, so the setText() in sync() does not write the
    // draft back.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { page_->ports().dictation->setDraft(text); });
    connect(field_, &QLineEdit::returnPressed, this, &ConversationPlainInput::submit);
    connect(send_, &QAbstractButton::clicked, this, &ConversationPlainInput::submit);
    connect(stop_, &QAbstractButton::clicked, this, [this] { page_->stop(); });
    connect(clearAttachments_, &QAbstractButton::clicked, this, [this] { page_->setPreparedImages({}); });
    sync();
}

bool ConversationPlainInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        if (event->type() == QEvent::FocusIn) {
            page_->setComposerFocused(true);
            emit focused();
        } else if (event->type() == QEvent::FocusOut) {
            page_->setComposerFocused(false);
        }
    }
    // Focus events are only observed and still reach the field, which needs them for its cursor.
    return QWidget::eventFilter(watched, event);
}

void ConversationPlainInput::submit()
{
    const ConversationScreenStore& store = *page_->ports().store;
    // Spaces at the ends are dropped, so a text of spaces alone counts as empty.
    const QString text = field_->text().trimmed();
    const std::vector<ConversationPreparedImage> images = page_->preparedImages();
    // The Return key leads here even while the Send button is disabled, so its conditions are
    // tested again. Images without text are enough to send.
    if ((text.isEmpty() && images.empty()) || !store.canSend() || page_->isVoiceBusy())
        return;
    page_->send(text, images);
    page_->ports().dictation->setDraft(QString());
    page_->setPreparedImages({});
    // Brings the emptied draft into the field and hides the attachments row.
    sync();
}

void ConversationPlainInput::importDroppedFiles()
{
    const QList<QUrl> files = page_->droppedFiles();
    if (files.isEmpty())
        return;
    // Files staged under another account are not taken.
    if (page_->droppedFilesToken() && page_->droppedFilesToken() == page_->ports().appState->token()) {
        // Starts from the images already staged, so the limit of four covers old and new together:
        // with three staged, a drop of two adds one.
        std::vector<ConversationPreparedImage> images = page_->preparedImages();
        for (const QUrl& url : files) {
            const QString path = url.toLocalFile();
            const auto type = mimeTypeOf(path);
            QFile file(path);
            // An unfit file is passed over and the rest are still tried. A file of exactly
            // maxAttachmentBytes is taken, and a larger one is turned down before it is opened.
            if (!type || images.size() >= 4 || file.size() > maxAttachmentBytes || !file.open(QIODevice::ReadOnly))
                continue;
            images.push_back({QUuid::createUuid(), file.readAll(), *type, QFileInfo(path).fileName(), 0, 0});
        }
        page_->setPreparedImages(std::move(images));
    }
    // Runs for refused files too, so that the next sync() does not go through the same drop again.
    page_->setDroppedFiles({});
}

void ConversationPlainInput::sync()
{
    // Comes first so that the attachment count below includes the files just taken.
    importDroppedFiles();
    const ConversationScreenStore& store = *page_->ports().store;
    const QString draft = page_->ports().dictation->draft();
    // setText() moves the cursor to the end and clears the undo history, so an equal text is left
    // alone; otherwise a sync() during typing in the middle would throw the cursor about.
    if (field_->text() != draft)
        field_->setText(draft);
    field_->setEnabled(store.canEdit());
    const bool working = store.isWorking();
    stop_->setVisible(working);
    // While a cancel is under way the button stays in view but cannot be pressed twice.
    stop_->setEnabled(!store.isCancelling());
    send_->setEnabled(store.canSend() && !page_->isVoiceBusy());
    const size_t count = page_->preparedImages().size();
    attachments_->setText(count == 1 ? tr("1 attachment") : tr("%1 attachments").arg(count));
    attachmentsRow_->setVisible(count > 0);

    syncChip();

    // A disabled field cannot take the focus, so this must follow the setEnabled() above. The
    // hasFocus() tests keep a repeated sync() from moving the focus again.
    if (page_->composerIsFocused() && !field_->hasFocus() && field_->isEnabled())
        field_->setFocus(Qt::OtherFocusReason);
    else if (!page_->composerIsFocused() && field_->hasFocus())
        field_->clearFocus();
}

void ConversationPlainInput::syncChip()
{
    const auto& active = page_->composerContext().active;
    // The same context keeps its card, so an ordinary sync() does not rebuild it.
    if (active == chipShown_)
        return;
    chipShown_ = active;
    // Deletion waits for the event loop, because the change may come from the card's own callback,
    // which is then still running.
    if (chip_)
        chip_->deleteLater();
    chip_ = nullptr;
    if (active) {
        chip_ = new ConversationContextCard(active->display(), [this] { page_->removeContext(); });
        chipHost_->layout()->addWidget(chip_);
    }
    chipHost_->setVisible(active.has_value());

}

} // namespace tessary
