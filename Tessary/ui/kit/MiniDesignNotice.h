#pragma once

#include <QWidget>

namespace tessary {

class MiniDesignLabel;

// A muted panel with a leading symbol, a heading and a wrapped explanation.
class MiniDesignNotice : public QWidget {
    Q_OBJECT
public:
    MiniDesignNotice(const QString& title, const QString& message, const QString& symbol, QWidget* parent = nullptr);

    MiniDesignLabel* titleView() const { return title_; }
    MiniDesignLabel* messageView() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniDesignLabel* title_;
    MiniDesignLabel* message_;
    QString symbol_;
};

} // namespace tessary
