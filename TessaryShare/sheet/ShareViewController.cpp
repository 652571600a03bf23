/*
 * Owns the share window and turns whatever ends the share into a single outcome. The view's two
 * callbacks and a close of the window lead to cancel() or complete(), which meet in finish(),
 * where the first outcome wins. start() gives the model the token that cancel() trips.
 */
#include "TessaryShare/sheet/ShareViewController.h"

#include "TessaryShare/sheet/QuibbShareView.h"

#include <QCloseEvent>
#include <QMainWindow>

namespace tessary {

ShareViewController::ShareViewController(ShareModel::Services services, QObject* parent)
    : QObject(parent), model_(std::move(services))
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("share.sheet"));
    window->setWindowTitle(QStringLiteral("Share to Quibb"));
    window->resize(520, 620);
    window->setMinimumSize(360, 420);
    QPointer<ShareViewController> self(this);
    view_ = new QuibbShareView(
        &model_,
        [self] {
            if (self)
                self->cancel();
        },
        [self] {
            if (self)
                self->complete();
        },
        window);
    window->setCentralWidget(view_);
    window->installEventFilter(this);
    window_ = window;
}

ShareViewController::~ShareViewController()
{
    // The window has no parent, so it is deleted here, while the model_ its view was given still
    // exists. If it is already gone, window_ is null and delete does nothing.
    delete window_;
}

void ShareViewController::start(std::vector<ShareAttachment> attachments)
{
    window_->show();
    model_.start(std::move(attachments), work_);
}

void ShareViewController::cancel()
{
    // Stops the loading before its next item; a send under way cannot be cancelled.
    work_.cancel();
    finish(Outcome::cancelled);
}

void ShareViewController::complete()
{
    finish(Outcome::sent);
}

void ShareViewController::finish(Outcome outcome)
{
    if (outcome_)
        return;
    // Set before the signal, so a slot that calls cancel() or complete() returns above instead of
    // emitting again.
    outcome_ = outcome;
    if (window_)
        window_->hide();
    emit finished(outcome);
}

bool ShareViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close) {
        // While a send runs the sheet stays; otherwise closing it is "Cancel".
        if (model_.busy()) {
            event->ignore();
            return true;
        }
        if (!outcome_)
            cancel();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessary
