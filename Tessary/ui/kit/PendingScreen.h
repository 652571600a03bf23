#pragma once

#include <QWidget>

namespace tessary {

// Stands in for a screen that is not part of this build yet, saying so plainly. Inside a mini app it
// counts as loaded the first time it shows, so the launch screen gives way to it.
class PendingScreen : public QWidget {
    Q_OBJECT
public:
    PendingScreen(const QString& text, QWidget* parent = nullptr);

    // The notice of a screen that does not exist in this build yet.
    static QString unavailableText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool reported_ = false;
};

} // namespace tessary
