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
// application's own surfaces instead of the platform's message box.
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
    QList<QAbstractButton*> buttons() const { return buttons_; }
    // Whether the actions stand one above the other (a title that would not fit on one line beside the others).
    bool actionsStacked() const;
    // The dimming laid over the window behind while the alert shows.
    QWidget* scrim() const;

signals:
    void buttonClicked(QAbstractButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* message_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    QList<QAbstractButton*> buttons_;
    QAbstractButton* clicked_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    bool destructive_ = false;
    bool hasField_ = false;
    KitScrim* scrim_ = nullptr;
};

} // namespace tessary
