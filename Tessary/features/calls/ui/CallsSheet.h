#pragma once

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tessary {

// A page laid over the whole of the screen that presents it, on the watercolour background,
// with a bar holding a centred title and a trailing button. The button and Escape ask for
// dismissal; the presenter decides (it calls dismiss()).
class CallsSheet : public QWidget {
    Q_OBJECT
public:
    // `glyph` set: an icon-only button labelled `buttonLabel` for accessibility; else a text button.
    CallsSheet(const QString& title, const QString& buttonLabel, const QString& glyph, QWidget* host);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    QAbstractButton* button() const { return button_; }
    // Takes the sheet away; `dismissed` follows.
    void dismiss();

signals:
    void dismissRequested();
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QAbstractButton* button_ = nullptr;
    bool dismissed_ = false;
};

} // namespace tessary
