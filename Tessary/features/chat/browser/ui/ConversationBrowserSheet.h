#pragma once

#include "TessaryCore/browser/ConversationBrowserHandoff.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tessary {

class KitTextButton;
class MiniDesignLabel;

// The full viewer of one live browser. The page is never drawn here: the sheet asks the
// dictation helper to open a window of its own on the live-browser page, shows how that goes,
// closes the window when it goes away and goes away when the user closes the window. It covers
// its whole window and deletes itself when dismissed.
class ConversationBrowserSheet : public QWidget {
    Q_OBJECT
public:
    // Presents the sheet of `handoff` over the window of `anchor`; the sheet takes the hand-off.
    static ConversationBrowserSheet* present(QWidget* anchor, ConversationBrowserHandoff* handoff);

    // The sheet takes `handoff`.
    explicit ConversationBrowserSheet(ConversationBrowserHandoff* handoff, QWidget* parent = nullptr);
    ~ConversationBrowserSheet() override;

    ConversationBrowserHandoff& handoff() const { return *handoff_; }
    KitTextButton* doneButton() const { return done_; }
    KitTextButton* tryAgainButton() const { return tryAgain_; }
    KitTextButton* openButton() const { return open_; }
    MiniDesignLabel* messageLabel() const { return message_; }
    // Which of the three contents shows.
    QWidget* currentContent() const;
    QWidget* unavailableContent() const { return unavailable_; }
    QWidget* openContent() const { return openView_; }
    QWidget* waitingContent() const { return waiting_; }

    void dismiss();

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    ConversationBrowserHandoff* handoff_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* unavailable_ = nullptr;
    QWidget* openView_ = nullptr;
    QWidget* waiting_ = nullptr;
    MiniDesignLabel* message_ = nullptr;
    KitTextButton* done_ = nullptr;
    KitTextButton* tryAgain_ = nullptr;
    KitTextButton* open_ = nullptr;
    bool dismissed_ = false;
};

} // namespace tessary
