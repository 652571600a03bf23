/*
 * Declares the waitlist screen and the plain value it renders. The choice of face lives in a
 * static function that depends only on its arguments, so it can be checked without a widget, while
 * the view holds the inputs and derives the value again whenever one of them changes.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QScrollArea;

namespace tessary {

class MiniDesignAction;
class MiniDesignLabel;
class QuibbAvatarView;

// What the access check and waitlist screen shows for the access state and its own check.
struct AccessWaitlistPresentation {
    enum class Face { checking, waitlist, retry };

    Face face = Face::checking;
    QString spinnerLabel; // checking face only
    QString title;
    QString subtitle;
    QString actionTitle; // waitlist and retry faces
    bool actionBusy = false;
    bool actionEnabled = false;
    QString signOutTitle = QStringLiteral("Sign out");

    static AccessWaitlistPresentation make(std::optional<bool> accessAllowed, const std::optional<QString>& accessError,
                                           bool checking);
    // Motion needs an active scene and no wish for reduced motion; the view additionally stops the
    // avatar on the checking face.
    static bool avatarMoving(bool sceneActive, bool reduceMotion) { return sceneActive && !reduceMotion; }
};

// The full-window screen shown while a signed-in user has no access yet.
class AccessWaitlistView : public QWidget {
    Q_OBJECT
public:
    // Either callback may be empty. The task of checkAccess carries no value, so the view learns
    // from it only that the check has ended; the outcome has to come in through setAccess.
    struct Actions {
        std::function<QCoro::Task<>()> checkAccess;
        std::function<void()> signOut;
    };

    explicit AccessWaitlistView(Actions actions, QWidget* parent = nullptr);

    void setAccess(std::optional<bool> accessAllowed, std::optional<QString> accessError);
    void setMotion(bool sceneActive, bool reduceMotion);
    const AccessWaitlistPresentation& presentation() const { return presentation_; }
    // Null until a waitlist or retry face has first been shown. A title change replaces the
    // object, so fetch the pointer again instead of storing it.
    MiniDesignAction* checkAction() const { return action_; }
    bool checking() const { return checking_; }

    void pressCheck();
    void pressSignOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> runCheck();
    void refresh();

    Actions actions_;
    // Empty means there is no answer yet, which is different from a stored false.
    std::optional<bool> accessAllowed_;
    std::optional<QString> accessError_;
    bool checking_ = false;
    bool sceneActive_ = true;
    bool reduceMotion_ = false;
    AccessWaitlistPresentation presentation_;

    QuibbAvatarView* avatar_ = nullptr;
    MiniDesignLabel* spinner_ = nullptr;
    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* subtitle_ = nullptr;
    QWidget* actionRow_ = nullptr;
    MiniDesignAction* action_ = nullptr;
    QAbstractButton* signOut_ = nullptr;
};

} // namespace tessary
