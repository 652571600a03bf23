#pragma once

#include <QWidget>

namespace tessary {

// Stands in for a root screen that is not part of this build yet, saying so plainly.
class PendingScreen : public QWidget {
    Q_OBJECT
public:
    PendingScreen(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessary
