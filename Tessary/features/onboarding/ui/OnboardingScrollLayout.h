#pragma once

#include <QWidget>

class QScrollArea;

namespace tessary {

// The page of every onboarding screen: content that scrolls above a pinned bottom bar, both at most the
// form width and centred, over the painted background. Short content fills the space above the bar.
class OnboardingScrollLayout : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of both.
    OnboardingScrollLayout(QWidget* content, QWidget* bottomBar, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* bottomBar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* scroll_ = nullptr;
    QWidget* bar_ = nullptr;
};

} // namespace tessary
