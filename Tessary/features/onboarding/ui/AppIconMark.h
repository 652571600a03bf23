#pragma once

#include <QWidget>

namespace tessary {

// The application's mark: a rounded tile with the assistant's initial, drawn at any square size.
class AppIconMark : public QWidget {
    Q_OBJECT
public:
    AppIconMark(int side, double cornerRadius, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(side_, side_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
    double radius_;
};

} // namespace tessary
