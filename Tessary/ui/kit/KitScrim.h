#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class QDialog;
class QSize;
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

// A sheet: a dialog window opened over another window. True for the widget's own window.
bool isInsideSheet(const QWidget* widget);

// Keeps every dialog within the window it opens over: one taller or wider than its window is made
// smaller when it shows, as far as its layout lets it (a KitSheet places itself). Installed once on the
// application; it watches every dialog that has a parent window.
class KitSheetFit : public QObject {
    Q_OBJECT
public:
    explicit KitSheetFit(QObject* parent = nullptr);

    // The largest size a sheet over its window may take; none when the window isn't on screen.
    static std::optional<QSize> room(const QWidget* dialog);
    // Fits one sheet now (what a show does).
    static void fit(QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessary
