#pragma once

#include <QWidget>

#include <functional>

namespace tessary {

class MiniDesignAction;
class MiniDesignLabel;

// The card that stands in for the assistant's inbox or calendar while its mailbox is not on, in the kit's
// intro: what it is for, and the way to the "Email & Calendar" settings (`open`). First-time and "back on" forms.
class AssistantEmailSetupView : public QWidget {
    Q_OBJECT
public:
    AssistantEmailSetupView(const QString& name, bool hasInbox, bool calendar, std::function<void()> open,
                            QWidget* parent = nullptr);

    static QString symbol(bool calendar);
    static QString title(const QString& name, bool hasInbox, bool calendar);
    static QString message(const QString& name, bool hasInbox, bool calendar);
    static QString button(bool hasInbox);
    static QString note(const QString& name);

    MiniDesignLabel* titleView() const { return title_; }
    MiniDesignLabel* messageView() const { return message_; }
    MiniDesignAction* buttonView() const { return button_; }

private:
    MiniDesignLabel* title_;
    MiniDesignLabel* message_;
    MiniDesignAction* button_;
};

} // namespace tessary
