#pragma once

#include <QString>
#include <QWidget>

namespace tessary {

class MiniAppArtworkSource;

// A service's logo at the head of a connection row or page, in a 44-point square: the app icon of
// the service's icon id, or the assistant's own mark for "quibb". Decorative: no accessible name.
class ConnectionLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 44;

    explicit ConnectionLogo(QString icon, QWidget* parent = nullptr);

    const QString& icon() const { return icon_; }
    // Where the drawn art sits: the mark is 36 points with 4 of padding, an app icon fills the square.
    QRectF artRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
};

// The mark of a user-added MCP server, square at `side`. Decorative.
class CustomMCPGlyph : public QWidget {
    Q_OBJECT
public:
    explicit CustomMCPGlyph(int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessary
