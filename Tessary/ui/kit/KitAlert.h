#pragma once

#include <QDialog>
#include <QList>

class QAbstractButton;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace tessary {

class KitScrim;
class MiniDesignLabel;

// The kit's alert: a title, an optional message and field, and a row of actions, drawn on the
// application's own surfaces instead of the platform's message box. Whatever order they are added in, the
// actions stand by role: side by side, cancel at the leading end; one above the other, cancel at the foot.
// As an alert without a field opens, its cancel holds the keyboard. Return presses the action that holds
// the keyboard, never a destructive one (Space or a press takes that, once it is chosen); Escape cancels.
class KitAlert : public QDialog {
    Q_OBJECT
public:
    // cancel closes the alert as rejected (as Escape does); the others close it as accepted.
    enum class Role { cancel, confirm, destructive };

    KitAlert(const QString& title, const QString& message, QWidget* parent = nullptr);

    QString text() const;
    QString informativeText() const;
    QAbstractButton* addButton(const QString& title, Role role);
    QLineEdit* addField(const QString& placeholder);
    // The action that closed the alert; none while it is open or after Escape.
    QAbstractButton* clickedButton() const { return clicked_; }
    // In the order they were added; shownButtons() as they stand, leading (or top) first.
    QList<QAbstractButton*> buttons() const { return buttons_; }
    QList<QAbstractButton*> shownButtons() const;
    // Whether the actions stand one above the other (a title that would not fit on one line beside the others).
    bool actionsStacked() const;
    // The dimming laid over the window behind while the alert shows.
    QWidget* scrim() const;

signals:
    void buttonClicked(QAbstractButton* button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange();

    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* message_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    QList<QAbstractButton*> buttons_;
    QList<Role> roles_;
    QAbstractButton* clicked_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QLineEdit* field_ = nullptr;
    KitScrim* scrim_ = nullptr;
};

} // namespace tessary
