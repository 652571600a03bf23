#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace tessary {

class MiniDesignAction;

// One round key of the keypad: a title over its letters, or the delete glyph.
class NativePhoneKey : public QAbstractButton {
    Q_OBJECT
public:
    NativePhoneKey(QString title, QString letters, bool filled, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {76, 76}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString title_;
    QString letters_;
    bool filled_;
};

// The number the assistant is to call, typed or clicked in. It checks the number and hands it
// to the chat as a hand-off; it places no call. The text belongs to the presenter, which hears
// of every change; it holds at most 40 characters however it arrives.
class NativePhoneKeypad : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype maxCharacters = 40;

    NativePhoneKeypad(QString value, std::function<void(const QString&)> onChange,
                      std::function<void(const QuibbHandoff&)> onAsk, const QString& assistantName,
                      QWidget* parent = nullptr);

    QString value() const;
    bool editing() const { return editing_; }
    bool callEnabled() const;

    void pressKey(const QString& title);
    void pressDelete();
    void setEditing(bool editing);
    // The ask button: hands the normalised number to the presenter.
    void call();

    QLineEdit* field() const { return field_; }
    QWidget* grid() const { return grid_; }
    NativePhoneKey* key(const QString& title) const;
    NativePhoneKey* deleteKey() const { return delete_; }
    MiniDesignAction* askButton() const { return ask_; }
    QPushButton* doneButton() const { return done_; }

    static const QStringList& digits();
    static QString letters(const QString& digit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textChanged(const QString& text);
    void refresh();

    std::function<void(const QString&)> onChange_;
    std::function<void(const QuibbHandoff&)> onAsk_;
    bool editing_ = false;
    QLineEdit* field_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<NativePhoneKey*> keys_;
    NativePhoneKey* delete_ = nullptr;
    MiniDesignAction* ask_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace tessary
