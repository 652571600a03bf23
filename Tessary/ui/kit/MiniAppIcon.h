#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace tessary {

// A connector's or mini app's tile artwork: the connector's symbol on a soft rounded tile.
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
