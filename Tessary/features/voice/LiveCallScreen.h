#pragma once

#include "TessaryCore/base/Generation.h"
#include "TessaryCore/conversation/ConversationFile.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class QWidget;

namespace tessary {

class AppState;
class ConversationLiveCallOverlay;
class ConversationLiveVoice;
class ConversationStore;

// A running call's overlay outside its widgets: the session and the chat it follows (found through
// the screen environment of the widget it covers), the call's actions on them, and the files shared
// during the call, downloaded into a private folder that goes whenever the call or the session
// changes. Shared links open in the desktop's browser.
class LiveCallScreen : public QObject {
    Q_OBJECT
public:
    LiveCallScreen(QWidget* covered, ConversationLiveVoice& voice, QObject* parent = nullptr);
    ~LiveCallScreen() override;
    // The overlay of `voice` over `covered`, over a screen of its own.
    static ConversationLiveCallOverlay* overlay(QWidget* covered, ConversationLiveVoice& voice, bool enabled);

    // Looks for the session and the chat again (the covered widget moved); a change follows.
    void follow();

    QString assistantName() const;
    QColor assistantTint() const;
    // A call was asked for and waits to start.
    bool requestWaiting() const;
    std::optional<QString> chatError() const;

    // The call's actions.
    void retry();
    void end();
    void minimize();

    void openLink(const QUrl& url);
    void openFile(const ConversationFile& file);
    const std::optional<QString>& fileError() const { return fileError_; }
    void clearFileError() { fileError_.reset(); }
    // The private folder of downloaded files.
    const QString& directory() const { return directory_; }
    // Drops the call's files and any download in flight.
    void resetCallContent();

signals:
    // What the overlay shows may have changed.
    void changed();
    // The call's files went (another call, another session): their alerts go too.
    void contentReset();
    // A downloaded file is ready at this local path.
    void fileOpened(const QString& path);
    // A file could not be opened; fileError() says why.
    void fileFailed();

private:
    AppState* appState() const;
    ConversationStore* store() const;
    QCoro::Task<> fetchFile(ConversationFile file, QString token, QUuid callID);

    QPointer<QWidget> covered_;
    QPointer<ConversationLiveVoice> voice_;
    std::optional<QString> fileError_;
    QString directory_;
    Generation fileGeneration_;
    std::optional<QUuid> lastCallID_;
    std::optional<QString> lastToken_;
    QPointer<AppState> watchedState_;
    QPointer<ConversationStore> watchedStore_;
};

} // namespace tessary
