#pragma once

#include "TessaryCore/conversation/ConversationFile.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace tessary {

class ConversationLiveResultsView;
class ConversationLiveVoice;
class ConversationVoiceControls;
class MiniDesignLabel;
class QuibbAvatarView;

// The call in full: the status line or running duration, the assistant's name, Retry when a
// waiting request failed, the avatar with the shared results over it, and the call controls.
class ConversationVoiceScreen : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onRetry;
        std::function<void(const ConversationFile&)> openFile;
        std::function<void(const QUrl&)> openLink;
        std::function<void()> onEnd;
        std::function<void()> onMinimize;
    };

    ConversationVoiceScreen(ConversationLiveVoice& voice, Actions actions, QWidget* parent = nullptr);

    void setAssistant(const QString& name, const QColor& color);
    void setPending(const QString& pendingStatus, bool canRetry);

    QString statusText() const;
    QString sharedButtonText() const;
    bool retryShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    QPointer<ConversationLiveVoice> voice_;
    Actions actions_;
    QString pendingStatus_;
    MiniDesignLabel* status_ = nullptr;
    MiniDesignLabel* name_ = nullptr;
    QAbstractButton* retry_ = nullptr;
    QuibbAvatarView* avatar_ = nullptr;
    ConversationLiveResultsView* results_ = nullptr;
    QAbstractButton* shared_ = nullptr;
    ConversationVoiceControls* controls_ = nullptr;
    QAbstractButton* minimize_ = nullptr;
    QWidget* header_ = nullptr;
    QTimer clock_;
};

} // namespace tessary
