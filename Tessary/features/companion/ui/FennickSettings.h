#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace tessary {

class FennickController;

// The settings row that turns the desktop companion on and off.
class FennickSettings : public QWidget {
    Q_OBJECT
public:
    explicit FennickSettings(FennickController* companion, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    QLabel* noticeLabel() const { return notice_; }

private:
    void sync();

    FennickController* companion_;
    QCheckBox* toggle_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace tessary
