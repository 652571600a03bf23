#pragma once

#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveCallPresentation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tessary {

class ConversationLiveCallBar;
class ConversationVoiceScreen;
class LiveCallScreen;

// What the overlay shows now; `visible` when either the full call or the bar is up.
struct LiveCallOverlayPresentation : LiveCallPresentation::Overlay {
    bool visible = false;
};

// A running call over the widget it covers: the full call screen, or the minimised bar along its
// bottom edge, which the covered widget's contents make room for. Only an enabled overlay shows the
// call and merges what is shared; its clean-up runs either way. What it shows of the session and
// the chat, the call's actions and the shared links and files go through its screen.
class ConversationLiveCallOverlay : public QWidget {
    Q_OBJECT
public:
    // The overlay takes `call`, made over the same covered widget and voice.
    ConversationLiveCallOverlay(QWidget* covered, ConversationLiveVoice& voice, LiveCallScreen* call, bool enabled);
    ~ConversationLiveCallOverlay() override;

    void setCallEnabled(bool enabled);
    bool callEnabled() const { return enabled_; }
    const LiveCallOverlayPresentation& presentation() const { return presentation_; }
    ConversationVoiceScreen* screen() const { return screen_; }
    ConversationLiveCallBar* bar() const { return bar_; }

    LiveCallScreen& call() const { return *call_; }
    void openLink(const QUrl& url);
    void openFile(const ConversationFile& file);
    const std::optional<QString>& fileError() const;
    // The private folder of downloaded files.
    const QString& directory() const;

signals:
    // A downloaded file is ready at this local path.
    void fileOpened(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();
    void inset(int bottom);
    void collectSharedItems();
    void showFileError();
    void closeAlerts();

    QPointer<QWidget> covered_;
    QPointer<ConversationLiveVoice> voice_;
    LiveCallScreen* call_;
    bool enabled_;
    LiveCallOverlayPresentation presentation_;
    ConversationVoiceScreen* screen_ = nullptr;
    ConversationLiveCallBar* bar_ = nullptr;
    // How much of the covered widget's bottom the bar takes now.
    int inset_ = 0;
};

} // namespace tessary
