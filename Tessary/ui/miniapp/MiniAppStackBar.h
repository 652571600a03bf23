#pragma once

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tessary {

// The bar over a mini app's navigation stack: the flat back control, the semibold title in the
// middle, and room at the trailing edge for what the stack puts there.
struct MiniAppStackBar {
    explicit MiniAppStackBar(QWidget* parent);

    QWidget* bar;
    QHBoxLayout* layout;
    QPushButton* back;
    QLabel* title;
};

} // namespace tessary
