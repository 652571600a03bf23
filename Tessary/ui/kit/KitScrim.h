#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tessary {

// Dims the window behind a dialog while the dialog shows, so a sheet or an alert stands out even
// where no window manager draws a frame around it.
class KitScrim : public QObject {
    Q_OBJECT
public:
    explicit KitScrim(QWidget* dialog);

    // The dimming laid over the window behind; none while the dialog is hidden.
    QWidget* widget() const { return scrim_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialog_;
    QPointer<QWidget> scrim_;
};

} // namespace tessary
