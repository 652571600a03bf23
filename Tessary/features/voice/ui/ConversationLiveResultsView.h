#pragma once

#include "TessaryCore/conversation/ConversationLiveResults.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class ConversationLiveVoice;
class MiniDesignLabel;

// The strip of what the assistant shared during the call, oldest first: a header that collapses
// it, one card per item, and a pill that counts the unseen items and jumps to the newest.
class ConversationLiveResultsView : public QWidget {
    Q_OBJECT
public:
    ConversationLiveResultsView(ConversationLiveVoice& voice, std::function<void(const ConversationFile&)> openFile,
                                std::function<void(const QUrl&)> openLink, QWidget* parent = nullptr);

    QString pillText() const;
    int cardCount() const;
    void jumpToLatest();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void collapse();

    QPointer<ConversationLiveVoice> voice_;
    std::function<void(const ConversationFile&)> openFile_;
    std::function<void(const QUrl&)> openLink_;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QAbstractButton* pill_ = nullptr;
    QPoint pressAt_;
    bool pressedOnHeader_ = false;
    int headerHeight_ = 44;
};

} // namespace tessary
