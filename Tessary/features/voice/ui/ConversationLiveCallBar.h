#pragma once

#include "Tessary/ui/kit/KitButtons.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractButton;

namespace tessary {

class ConversationLiveVoice;
class MiniDesignLabel;
class QuibbAvatarView;

// The minimised call: who it is with and how long it has run, a way back to the full call, mute
// and end.
class ConversationLiveCallBar : public QWidget {
    Q_OBJECT
public:
    ConversationLiveCallBar(ConversationLiveVoice& voice, QWidget* parent = nullptr);

    void setAssistant(const QString& name, const QColor& color);
    QString statusText() const;
    QAbstractButton* muteButton() const { return mute_; }
    QAbstractButton* endButton() const { return end_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    QPointer<ConversationLiveVoice> voice_;
    QColor color_;
    QuibbAvatarView* avatar_ = nullptr;
    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* status_ = nullptr;
    QAbstractButton* back_ = nullptr;
    KitDiscButton* mute_ = nullptr;
    KitDiscButton* end_ = nullptr;
    QTimer clock_;
};

} // namespace tessary
