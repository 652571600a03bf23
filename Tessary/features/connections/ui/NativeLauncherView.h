#pragma once

#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;

namespace tessary {

class ConnectorArtworkCache;
class NativeLauncherModel;

// The grid of app tiles, painted in one pass: each tile's catalogue artwork on its palette, else
// its glyph, with the name under it. Hovering repaints only the tiles it enters and leaves.
class NativeLauncherGrid : public QWidget {
    Q_OBJECT
public:
    NativeLauncherGrid(NativeLauncherModel& model, ConnectorArtworkCache& artwork, QWidget* parent = nullptr);

    struct Tile {
        QString id;         // connector id; empty for a custom MCP server or a placeholder
        QString name;
        QRect frame;
        bool custom = false;
        bool placeholder = false;
        bool reconnect = false;
    };
    const std::vector<Tile>& tiles() const { return tiles_; }
    int iconSide() const;
    void relayout();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tileActivated(const QString& id);
    void customActivated(int index);
    void contextRequested(const QString& id, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int tileAt(const QPoint& point) const;
    void paintTile(QPainter& painter, const Tile& tile, bool hovered);

    NativeLauncherModel& model_;
    ConnectorArtworkCache& artwork_;
    std::vector<Tile> tiles_;
    int hovered_ = -1;
};

// The launcher: title, search, the grid, "No matching apps" and the refresh-failure notice.
class NativeLauncherView : public QWidget {
    Q_OBJECT
public:
    NativeLauncherView(NativeLauncherModel* model, ConnectorArtworkCache& artwork,
                       std::function<void(const NativeConnectorDestination&)> onOpen, QWidget* parent = nullptr);

    NativeLauncherModel& model() const { return *model_; }
    NativeLauncherGrid* grid() const { return grid_; }
    QLineEdit* searchField() const { return search_; }
    // A tap on a connector tile or the menu's "Open".
    void openTile(const QString& id);

private:
    void refreshFooter();
    void showMenu(const QString& id, const QPoint& globalPos);
    void confirmDisconnect();
    void reportFailure();

    NativeLauncherModel* model_;
    std::function<void(const NativeConnectorDestination&)> onOpen_;
    QLineEdit* search_;
    NativeLauncherGrid* grid_;
    QWidget* footer_;
};

} // namespace tessary
