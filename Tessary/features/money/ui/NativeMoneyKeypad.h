#pragma once

#include "Tessary/ui/kit/KitBinding.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace tessary {

class HapticFeedback;

// The pressed look of a key: a rounded fill of the primary colour at 10% while pressed, shrunk to
// 96% around its centre unless motion is reduced; eased over 0.12 s (not at all with reduced motion).
struct NaturalMoneyKeyStyle {
    bool reduceMotion = false;

    double fillOpacity(bool pressed) const { return pressed ? 0.10 : 0.0; }
    double scale(bool pressed) const { return pressed && !reduceMotion ? 0.96 : 1.0; }
    int animationMs() const { return reduceMotion ? 0 : 120; }
};

// One key of the grid: a digit, the decimal point or delete.
class NaturalMoneyKey : public QAbstractButton {
    Q_OBJECT
public:
    NaturalMoneyKey(QString key, int height, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    void setKeyHeight(int height);
    // The size the digit is drawn at: the body text's size scaled from 32 points, at most 46.
    double digitPoints() const;
    double pressProgress() const { return progress_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString key_;
    int height_;
    QVariantAnimation press_;
    double progress_ = 0;
};

// Twelve keys that edit an amount the caller owns, every press through the amount rule; a press
// that changes the amount gives a light haptic tick, one that changes nothing gives none.
class NativeMoneyKeypad : public QWidget {
    Q_OBJECT
public:
    NativeMoneyKeypad(KitBinding<QString> amount, bool allowsDecimal, int keyHeight, HapticFeedback& haptics,
                      QWidget* parent = nullptr);

    void press(const QString& key);
    // Every key, and the empty cell, this tall.
    void setKeyHeight(int height);
    int feedback() const { return feedback_; }
    const std::vector<NaturalMoneyKey*>& keys() const { return keys_; }
    NaturalMoneyKey* key(const QString& text) const;
    // The drawn key a press of the keyboard stands for: a digit, the decimal point or Backspace for
    // delete, when the grid has that key; empty for any other press.
    QString keyFor(const QKeyEvent& event) const;

signals:
    void amountChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    KitBinding<QString> amount_;
    HapticFeedback& haptics_;
    std::vector<NaturalMoneyKey*> keys_;
    QWidget* blank_ = nullptr;
    int feedback_ = 0;
};

// The first page of the money sheet: the amount large over a page tinted in the assistant's
// colour, the key grid, and "Send" and "Request", which work once the amount is a positive amount.
// A page too short for it as designed draws its keys, amount and spaces smaller, so that every key
// shows with the choice row; the keys stay where they are however long the amount grows.
class NaturalMoneyKeypad : public QWidget {
    Q_OBJECT
public:
    NaturalMoneyKeypad(KitBinding<QString> amount, QColor accent, std::function<void(const QString& kind)> onChoose,
                       HapticFeedback& haptics, QWidget* parent = nullptr);

    NativeMoneyKeypad* grid() const { return grid_; }
    QLabel* amountLabel() const { return amount_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* requestButton() const { return request_; }
    // The choice row's opacity: 1 for a valid amount, the kit's dimming otherwise.
    double choiceOpacity() const;
    void refresh();
    // A press of the keyboard on the page: the keys the grid draws act as the drawn keys, and Return
    // or Enter as "Send" once the amount is valid. False for any other press.
    bool typeKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    // The page's sizes from its closest (0) to as designed (1).
    void apply(double roominess);

    KitBinding<QString> binding_;
    QColor accent_;
    std::function<void(const QString&)> onChoose_;
    QVBoxLayout* column_;
    QSpacerItem* top_;
    QSpacerItem* gap_;
    QVBoxLayout* pinned_;
    // The amount's size before a long amount shrinks it to the width.
    double amountPoints_ = 76;
    NativeMoneyKeypad* grid_;
    QLabel* currency_;
    QLabel* amount_;
    QPushButton* send_;
    QPushButton* request_;
    QWidget* choices_;
};

} // namespace tessary
