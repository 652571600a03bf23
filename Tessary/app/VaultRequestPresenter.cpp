/*
 * Keeps a sheet over the window in step with the vault request link held in AppState. A change of
 * link or token queues sync(), which compares the wanted link with the one last shown, drops the
 * old sheet and builds a new one. Closing works the same way round: the form's callback clears the
 * link, and the sync that follows removes the sheet.
 */
#include "Tessary/app/VaultRequestPresenter.h"

#include "Tessary/features/vaultrequest/VaultrequestFeature.h"
#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/style/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The window's content dimmed under the sheet, which sits in the middle at the form's width.
class SheetBackdrop : public QWidget {
public:
    explicit SheetBackdrop(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoMousePropagation); }
    QWidget* panel = nullptr;

    void place()
    {
        if (!panel)
            return;
        // A 1000 by 700 window gives a 640 by 668 panel at (180, 16).
        const int w = std::min(width() - 32, 640);
        const int h = std::min(height() - 32, 760);
        panel->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(w, 0), std::max(h, 0));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 96));
    }
    void resizeEvent(QResizeEvent*) override { place(); }
};

} // namespace

VaultRequestPresenter::VaultRequestPresenter(AppState* appState, QWidget* window, QObject* parent)
    : QObject(parent), appState_(appState), window_(window)
{
    if (appState_) {
        connect(
            appState_, &AppState::didChange, this,
            [this](AppState::Field field) {
                if (field == AppState::Field::vaultRequestLink || field == AppState::Field::token)
                    sync();
            },
            Qt::QueuedConnection);
    }
    if (window_)
        window_->installEventFilter(this);
    sync();
}

VaultRequestPresenter::~VaultRequestPresenter()
{
    // The sheet is the window's child, so it would outlive the presenter; the pointer is already
    // null if the window went first.
    delete sheet_.data();
}

bool VaultRequestPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void VaultRequestPresenter::place()
{
    if (sheet_ && window_) {
        sheet_->setGeometry(window_->rect());
        sheet_->raise();
    }
}

void VaultRequestPresenter::sync()
{
    const std::optional<NativeVaultRequestLink> wanted = appState_ ? appState_->vaultRequestLink() : std::nullopt;
    // An unchanged link keeps its open form and what was typed there, but a sheet destroyed from
    // elsewhere is built again.
    if (wanted == shown_ && (!wanted || sheet_))
        return;
    shown_ = wanted;
    if (QWidget* old = sheet_.data()) {
        sheet_.clear();
        old->hide();
        old->deleteLater();
    }
    if (!wanted || !window_)
        return;
    // Guarded because the form's callback can outlive the state.
    QPointer<AppState> state(appState_);
    const auto done = [state] {
        if (state)
            state->setVaultRequestLink(std::nullopt);
    };
    auto* backdrop = new SheetBackdrop(window_);
    backdrop->panel = VaultrequestFeature::requestForm(*wanted, done, backdrop);
    backdrop->panel->setAutoFillBackground(true);
    setPaletteColour(backdrop->panel, QPalette::Window, Palette::background());
    sheet_ = backdrop;
    place();
    // A hidden widget's resize event waits until it is shown, so the panel is laid out here first.
    backdrop->place();
    backdrop->show();
    backdrop->panel->setFocus();
}

} // namespace tessary
