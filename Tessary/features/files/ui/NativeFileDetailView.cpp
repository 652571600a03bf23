/*
 * Lays out one library file with the actions its state allows and passes them to the detail store.
 * The constructor takes the store over, gives it the callbacks for asking, previewing and
 * dismissal, and builds either the ready widgets or the notice and retry. The store's changed
 * signal leads to refresh(), which copies busy state, origin and error onto the widgets. Deletion
 * goes through requestDelete() and its alert before the store is told. The store is cleaned up
 * when the view hides, when the account changes and when the view is destroyed.
 */
#include "Tessary/features/files/ui/NativeFileDetailView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/files/FilesStyle.h"
#include "Tessary/features/files/ui/NativeFileThumbnailView.h"
#include "Tessary/features/files/FilesSession.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/files/NativeFilesRules.h"

#include <QDesktopServices>
#include <QVBoxLayout>

namespace tessary {

NativeFileDetailView::NativeFileDetailView(FileDetailStore* store, FilesSession* session,
                                           std::function<void(const QuibbHandoff&)> onAsk,
                                           std::function<void()> onChanged, std::function<void()> onDismiss,
                                           QWidget* parent)
    : QWidget(parent), session_(session), opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      dismiss_(std::move(onDismiss))
{
    model_ = store;
    model_->setParent(this);
    const NativeRetainedFile& file = model_->file();
    model_->onAsk = std::move(onAsk);
    model_->onChanged = std::move(onChanged);
    // Reads dismiss_ when called; an empty one makes dismissal do nothing.
    model_->onDismiss = [this] {
        if (dismiss_)
            dismiss_();
    };
    // opener_ is looked up at the time of the preview, so one set later through setOpener() takes
    // effect.
    model_->onPreview = [this](const QString& path) {
        if (opener_)
            opener_(QUrl::fromLocalFile(path));
    };

    auto* column = paddedColumn(this, {20, 16, 20, 30}, 14);
    // Decided once, here: the widgets of the other branch stay null for the view's whole life, and
    // a file that changes state needs a new view.
    const bool ready = file.state() == NativeRetainedFile::State::ready;
    if (ready) {
        thumbnail_ = new NativeFileThumbnailView(session->thumbnail(file, nullptr), this);
        thumbnail_->setFixedHeight(FilesStyle::detailThumbnailHeight);
        column->addWidget(thumbnail_);
    }
    auto* name = new MiniDesignLabel(file.filename, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                     Palette::primaryText(), this);
    name->setWordWrap(true);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(name);
    origin_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body), Palette::secondaryText(), this);
    column->addWidget(origin_);

    if (ready) {
        preview_ = new MiniDesignAction(
            QStringLiteral("Preview & share"), QStringLiteral("doc.viewfinder"), MiniDesignActionKind::secondary, false,
            std::nullopt, std::nullopt, [this] { model_->openPreview(); }, this);
        column->addWidget(preview_);
        ask_ = new KitTextButton(QStringLiteral("Ask Quibb"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 44, 0, this);
        connect(ask_, &QAbstractButton::clicked, this, [this] { model_->ask(); });
        column->addWidget(ask_);
    } else {
        notice_ = new MiniDesignLabel(model_->notice().value_or(QString()), MiniDesignText::font(TextStyle::body),
                                      Palette::primaryText(), this);
        notice_->setWordWrap(true);
        column->addWidget(notice_);
        // mutate(false) asks for the retry, while the delete button's path ends in mutate(true).
        retry_ = new MiniDesignAction(
            model_->retryTitle(), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
            [this] { model_->mutate(false); }, this);
        column->addWidget(retry_);
    }
    delete_ = new KitTextButton(QStringLiteral("Delete file"), MiniDesignText::font(TextStyle::body), 44, 0, this);
    delete_->setInk(Palette::destructive());
    connect(delete_, &QAbstractButton::clicked, this, &NativeFileDetailView::requestDelete);
    column->addWidget(delete_);
    error_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body), Palette::secondaryText(), this);
    error_->setWordWrap(true);
    column->addWidget(error_);
    column->addStretch(1);

    connect(model_, &FileDetailStore::changed, this, &NativeFileDetailView::refresh);
    if (session) {
        connect(session, &FilesSession::assistantRenamed, this, &NativeFileDetailView::refresh);
        connect(session, &FilesSession::accountChanged, this, [this] {
            // Nothing of one account stays on screen under another.
            model_->cleanUp();
            if (dismiss_)
                dismiss_();
        });
    }
    // origin_ and error_ were made with empty text; this first pass fills the origin and hides the
    // error line unless there is one.
    refresh();
}

NativeFileDetailView::~NativeFileDetailView()
{
    // The store is a child of this view and is deleted after this body, so it can still be called
    // here.
    model_->cleanUp();
}

void NativeFileDetailView::refresh()
{
    // The weak pointer turns null if the session goes first, and the default name then stands in.
    const QString assistant = session_ ? session_->assistantName() : QStringLiteral("Quibb");
    origin_->setText(NativeFilesRules::origin(model_->file(), assistant));
    if (preview_)
        preview_->setBusy(model_->opening());
    if (retry_)
        retry_->setBusy(model_->mutating());
    // Deletion waits while a retry or an earlier deletion runs.
    delete_->setEnabled(!model_->mutating());
    error_->setVisible(model_->error().has_value());
    error_->setText(model_->error().value_or(QString()));
}

KitAlert* NativeFileDetailView::confirmation() const
{
    return confirm_;
}

void NativeFileDetailView::requestDelete()
{
    // confirm_ clears itself when the closed alert is deleted, so a second request opens nothing
    // while one alert is up, yet works again later.
    if (model_->mutating() || confirm_)
        return;
    // Without a presented_ callback the view counts as showing.
    if (presented_ && !presented_())
        return;
    confirm_ =
        new KitAlert(QStringLiteral("Delete this file? Delivered and downloaded copies remain."), QString(), this);
    confirm_->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton* confirm = confirm_->addButton(QStringLiteral("Delete file"), KitAlert::Role::destructive);
    confirm_->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    // Cancel has no connection here, so the store hears of the confirmed deletion alone.
    connect(confirm, &QAbstractButton::clicked, this, [this] { model_->mutate(true); });
    confirm_->open();
}

void NativeFileDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->cleanUp();
}

} // namespace tessary
