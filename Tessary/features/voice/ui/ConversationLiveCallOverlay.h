#pragma once

#include "Tessary/features/voice/ConversationLiveVoice.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;

namespace tessary {

class MiniDesignLabel;

// What the call interface shows for a state, and whether it shows at all.
struct LiveCallOverlayPresentation {
    bool visible = false;
    QString status;
    bool endEnabled = false;

    static LiveCallOverlayPresentation make(ConversationLiveVoice::State state, bool enabled);

    friend bool operator==(const LiveCallOverlayPresentation&, const LiveCallOverlayPresentation&) = default;
};

// The interface of a running call, laid over the widget it covers: a minimised bar along the
// covered widget's top edge with the call's status and an End button. Hidden, and transparent to
// the mouse, while no call is under way or while the call may not take over this layer.
class ConversationLiveCallOverlay : public QWidget {
    Q_OBJECT
public:
    ConversationLiveCallOverlay(QWidget* covered, ConversationLiveVoice& voice, bool enabled);

    void setCallEnabled(bool enabled);
    bool callEnabled() const { return enabled_; }
    const LiveCallOverlayPresentation& presentation() const { return presentation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();
    void endCall();

    QPointer<QWidget> covered_;
    QPointer<ConversationLiveVoice> voice_;
    bool enabled_;
    LiveCallOverlayPresentation presentation_;
    MiniDesignLabel* status_ = nullptr;
    QAbstractButton* end_ = nullptr;
};

} // namespace tessary
