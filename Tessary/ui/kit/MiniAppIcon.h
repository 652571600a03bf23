#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace tessary {

// The square art of a mini app or connectable service (see MiniAppIconArt): decorative, so it has
// no accessible name; the control holding it carries the label. Redraws when its artwork source
// reports a change.
class MiniAppIcon : public QWidget {
    Q_OBJECT
public:
    MiniAppIcon(QString id, int side, std::optional<QString> provider = std::nullopt, QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    int side() const { return side_; }
    const std::optional<QString>& provider() const { return provider_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    int side_;
    std::optional<QString> provider_;
};

} // namespace tessary
