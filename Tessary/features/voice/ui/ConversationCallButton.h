#pragma once

#include <QAbstractButton>

namespace tessary {

// The round, captioned face of a call control: a symbol in an 80-point circle over its title.
// The end style (red, white symbol) wins over the selected style.
class ConversationCallButton : public QAbstractButton {
    Q_OBJECT
public:
    ConversationCallButton(QString title, QString symbol, bool end, QWidget* parent = nullptr);

    void setFace(const QString& title, const QString& symbol, bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString symbol_;
    bool end_;
    bool selected_ = false;
};

} // namespace tessary
