#pragma once

#include "Tessary/features/chat/ConversationChrome.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessary {

class KitTextButton;
class MiniDesignAction;
class MiniDesignLabel;
class MiniDesignNotice;

// The rows above the composer (the chat banner, the conversation notice, the file-action notice),
// or the one below it (the live-voice notice), built from their presentation.
class ConversationStatusRowsView : public QWidget {
    Q_OBJECT
public:
    enum class Place { aboveComposer, belowComposer };
    struct Actions {
        std::function<void()> banner;
        std::function<void()> dismissFileActionNotice;
        std::function<void()> dismissVoiceNotice;
    };

    ConversationStatusRowsView(Place place, Actions actions, QWidget* parent = nullptr);

    // Rebuilt only when the rows differ from what is shown.
    void setRows(const ConversationStatusRows& rows);

    MiniDesignNotice* bannerNotice() const { return notice_; }
    MiniDesignAction* bannerAction() const { return action_; }
    MiniDesignLabel* noticeLabel() const { return noticeLabel_; }
    MiniDesignLabel* fileActionLabel() const { return fileActionLabel_; }
    MiniDesignLabel* voiceNoticeLabel() const { return voiceLabel_; }

private:
    void rebuild();
    QWidget* dismissRow(const QString& text, MiniDesignLabel*& label, std::function<void()> dismiss);

    Place place_;
    Actions actions_;
    std::optional<ConversationStatusRows> shown_;
    QVBoxLayout* layout_;
    MiniDesignNotice* notice_ = nullptr;
    MiniDesignAction* action_ = nullptr;
    MiniDesignLabel* noticeLabel_ = nullptr;
    MiniDesignLabel* fileActionLabel_ = nullptr;
    MiniDesignLabel* voiceLabel_ = nullptr;
};

} // namespace tessary
