#pragma once

#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveCallPresentation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tessary {

class AppState;
class ConversationLiveCallBar;
class ConversationStore;
class ConversationVoiceScreen;

// What the overlay shows now; `visible` when either the full call or the bar is up.
struct LiveCallOverlayPresentation : LiveCallPresentation::Overlay {
    bool visible = false;
};

// A running call over the widget it covers: the full call screen, or the minimised bar along its
// bottom edge, which the covered widget's contents make room for. Only an enabled overlay shows the
// call and merges what is shared; its clean-up runs either way. Shared links open in the desktop's
// browser; shared files are downloaded into a private folder and opened, and that folder goes
// whenever the call or the session changes.
class ConversationLiveCallOverlay : public QWidget {
    Q_OBJECT
public:
    ConversationLiveCallOverlay(QWidget* covered, ConversationLiveVoice& voice, bool enabled);
    ~ConversationLiveCallOverlay() override;

    void setCallEnabled(bool enabled);
    bool callEnabled() const { return enabled_; }
    const LiveCallOverlayPresentation& presentation() const { return presentation_; }
    ConversationVoiceScreen* screen() const { return screen_; }
    ConversationLiveCallBar* bar() const { return bar_; }

    void openLink(const QUrl& url);
    void openFile(const ConversationFile& file);
    const std::optional<QString>& fileError() const { return fileError_; }
    // The private folder of downloaded files.
    const QString& directory() const { return directory_; }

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
    void resetCallContent();
    AppState* appState() const;
    ConversationStore* store() const;
    static QCoro::Task<> fetchFile(QPointer<ConversationLiveCallOverlay> self, ConversationFile file, QString token,
                                   QUuid callID, qint64 generation);

    QPointer<QWidget> covered_;
    QPointer<ConversationLiveVoice> voice_;
    bool enabled_;
    LiveCallOverlayPresentation presentation_;
    ConversationVoiceScreen* screen_ = nullptr;
    ConversationLiveCallBar* bar_ = nullptr;
    std::optional<QString> fileError_;
    QString directory_;
    qint64 fileGeneration_ = 0;
    // How much of the covered widget's bottom the bar takes now.
    int inset_ = 0;
    std::optional<QUuid> lastCallID_;
    std::optional<QString> lastToken_;
    QPointer<AppState> watchedState_;
    QPointer<ConversationStore> watchedStore_;
};

} // namespace tessary
