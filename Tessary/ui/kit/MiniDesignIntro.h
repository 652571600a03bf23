#pragma once

#include <QWidget>

namespace tessary {

class MiniDesignAction;
class MiniDesignLabel;

// The page that stands in for a part of the assistant not set up yet (its email, its number): the part's
// symbol in a tile, its title and what it is for, the one action that sets it up, and the line that says
// the user approves what the assistant sends. Every such page is this one piece.
class MiniDesignIntro : public QWidget {
    Q_OBJECT
public:
    // The intro takes `action`.
    MiniDesignIntro(const QString& symbol, const QString& title, const QString& message, MiniDesignAction* action,
                    const QString& approval, QWidget* parent = nullptr);

    MiniDesignLabel* titleView() const { return title_; }
    MiniDesignLabel* messageView() const { return message_; }
    MiniDesignAction* action() const { return action_; }
    MiniDesignLabel* approvalView() const { return approval_; }

private:
    MiniDesignLabel* title_;
    MiniDesignLabel* message_;
    MiniDesignAction* action_;
    MiniDesignLabel* approval_;
};

} // namespace tessary
