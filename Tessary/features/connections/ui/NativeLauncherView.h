#pragma once

#include <QAccessible>
#include <QHash>

#include "Tessary/features/connections/ConnectorIconSource.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QDialog>
#include <QPointer>
#include <QVariantAnimation>

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QMenu;

namespace tessary {

class ConnectorArtworkCache;
class MiniDesignLabel;
class NativeLauncherModel;

// The grid of app tiles, painted in one pass: each tile's icon (watercolour art, catalogue artwork
// on its palette, else its glyph tile) with the name under it. Hovering and pressing repaint only
// the tiles they touch. It takes the keyboard as one stop of the Tab order: the arrows move the current
// tile through the grid, Return and Space open it as a click does, and the kit's ring marks it while the
// keys came by the keyboard.
class NativeLauncherGrid : public QWidget {
    Q_OBJECT
public:
    NativeLauncherGrid(NativeLauncherModel& model, ConnectorArtworkCache& artwork, QWidget* parent = nullptr);
    ~NativeLauncherGrid() override;

    struct Tile {
        QString id; // connector id; empty for a custom MCP server or a placeholder
        QString name;
        QRect frame;
        bool custom = false;
        bool placeholder = false;
        bool reconnect = false;
    };
    const std::vector<Tile>& tiles() const { return tiles_; }
    int iconSide() const;
    // The tile under the press shade, and how dark it is (0 … 1 of the full shade); -1 when none.
    int pressedTile() const { return pressed_; }
    double pressShade() const { return pressShade_; }
    bool fading() const { return fade_.state() == QAbstractAnimation::Running; }
    // The tile the keys stand on while the grid has them, and stand on again when they come back; -1 when none.
    int currentTile() const { return current_; }
    void relayout();
    // Activates the tile as a click does; assistive technologies press tiles through it.
    void activate(int index);
    // The tile as assistive technologies read it: one interface per tile, kept until the tiles change.
    QAccessibleInterface* accessibleTile(int index);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The current tile's frame as the cursor rectangle: the scroll area brings it into view and the menu key
    // opens its menu there.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void tileActivated(const QString& id);
    void customActivated(int index);
    void contextRequested(const QString& id, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int tileAt(const QPoint& point) const;
    bool opens(int index) const;
    // Moves the keys to the tile: repaints both, scrolls it into view and tells assistive technologies.
    void setCurrent(int index);
    void reportFocus();
    void dropAccessibleTiles();
    void release();
    void paintTile(QPainter& painter, const Tile& tile, bool hovered);

    NativeLauncherModel& model_;
    ConnectorArtworkCache& artwork_;
    ConnectorIconSource icons_;
    std::vector<Tile> tiles_;
    std::vector<QString> keys_; // what each tile opens, to find the current tile again after a relayout
    int current_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
    double pressShade_ = 0; // 1 while pressed, fading to 0 after the release
    QVariantAnimation fade_;
    QHash<int, QAccessible::Id> accessibleTiles_;
};

// The launcher: title, search, the grid, "No matching apps" and the refresh-failure notice.
class NativeLauncherView : public QWidget {
    Q_OBJECT
public:
    // The page a tile's "Manage Connection" shows for its service.
    using PageFactory = std::function<QWidget*(const ConnectionService& service, QWidget* parent)>;

    NativeLauncherView(NativeLauncherModel* model, ConnectorArtworkCache& artwork,
                       std::function<void(const NativeConnectorDestination&)> onOpen, PageFactory managePage = {},
                       QWidget* parent = nullptr);

    NativeLauncherModel& model() const { return *model_; }
    NativeLauncherGrid* grid() const { return grid_; }
    QLineEdit* searchField() const { return search_; }
    // "<name>’s apps", after the assistant's name as the user set it.
    void setAssistantName(const QString& name);
    QString title() const;
    // A tap on a connector tile or the menu's "Open".
    void openTile(const QString& id);
    // The tile's context menu (none for an app without a service); the caller shows it.
    QMenu* menuFor(const QString& id);
    // The management sheet on screen, if any.
    QDialog* managementSheet() const { return sheet_; }

protected:
    // Each time the grid comes into view it asks for the account's current connections.
    void showEvent(QShowEvent* event) override;

private:
    void refreshFooter();
    void showMenu(const QString& id, const QPoint& globalPos);
    void confirmDisconnect();
    void showManagement();
    void reportFailure();

    NativeLauncherModel* model_;
    std::function<void(const NativeConnectorDestination&)> onOpen_;
    QLineEdit* search_;
    MiniDesignLabel* title_ = nullptr;
    NativeLauncherGrid* grid_;
    QWidget* footer_;
    PageFactory managePage_;
    QPointer<QDialog> sheet_;
};

} // namespace tessary
