#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

class QPushButton;

namespace tessary {

class MiniDesignExitProtection;
class NativeMiniAppModal;
class NativeMiniAppSession;

// The full-window modal that hosts one mini-app session: the root page under a bar with the close
// button, the launch layer over it until the page first reports its load, and the discard question.
class NativeMiniAppModalView : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `root`, the page at the bottom of the modal.
    NativeMiniAppModalView(NativeMiniAppSession* session, QWidget* root, QWidget* parent = nullptr);

    // Editors on every page of the modal mark themselves here; it lives as long as the modal.
    MiniDesignExitProtection* exitProtection() const { return exitProtection_; }
    NativeMiniAppModal* modal() const { return modal_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* launchCloseButton() const { return launchClose_; }
    QWidget* navigationLayer() const { return navigation_; }
    QWidget* launchLayer() const { return launch_; }
    // The discard question while it shows, else nullptr.
    QMessageBox* discardQuestion() const { return discard_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    MiniDesignExitProtection* exitProtection_ = nullptr;
    NativeMiniAppModal* modal_ = nullptr;
    QWidget* navigation_ = nullptr;
    QGraphicsOpacityEffect* navigationOpacity_ = nullptr;
    QWidget* launch_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* launchClose_ = nullptr;
    QPointer<QMessageBox> discard_;
};

} // namespace tessary
