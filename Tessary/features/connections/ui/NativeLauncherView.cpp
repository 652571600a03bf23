/*
 * Shows the user's apps and custom MCP servers as a scrolling grid of painted tiles under a title
 * and a search field, with a footer for an empty search or a failed refresh. The tiles aren't
 * widgets: relayout() rebuilds a vector of them from the model, and painting, mouse, keys and
 * accessibility all work by index into it. A model change runs one handler in the view, which lays
 * out the grid, redraws the footer and then opens or closes the dialogs that the model's state
 * asks for. Clicks, Return and assistive presses meet in activate(), whose signals the view turns
 * into destinations.
 */
#include "Tessary/features/connections/ui/NativeLauncherView.h"

#include <QShowEvent>
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/connections/ui/ConnectionsWidgets.h"
#include "Tessary/features/connections/ui/ConnectionSheet.h"

#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/AccessibleRow.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniAppIconArt.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/Analytics.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace tessary {

namespace {

constexpr int columnWidth = 112;

// Gives 4 to 10 columns: a width of 700 makes 700 / 112 = 6, 300 makes 2 and is raised to 4, and
// from 1120 up it stays at 10. Layout, height and arrow keys all use this function, so that an
// index means the same row in each.
int columnsFor(int width)
{
    return std::max(4, std::min(std::max(1, width), 1120) / columnWidth);
}

// The tile the keys stood on, found again among the new tiles by what it opens; when it went, the nearest
// one after it that stays, else the nearest before it, else the first.
int findAgain(const std::vector<QString>& before, int current, const std::vector<QString>& now)
{
    // Placeholders have empty keys, so an empty first key means the grid is loading and no tile
    // can be current: the result is -1. Once real tiles arrive, that -1 becomes 0.
    const bool any = !now.empty() && !now.front().isEmpty();
    if (current < 0 || current >= static_cast<int>(before.size()) || !any)
        return any ? 0 : -1;
    const auto foundAt = [&](int i) {
        const auto it = before[size_t(i)].isEmpty() ? now.end() : std::find(now.begin(), now.end(), before[size_t(i)]);
        return it == now.end() ? -1 : static_cast<int>(it - now.begin());
    };
    // With a, b, c, d before, the keys on b, and a, d now: b and c aren't found, d is, and its new
    // index 1 is returned. Had only a stayed, this loop would find nothing and the next one would
    // return 0.
    for (int i = current; i < static_cast<int>(before.size()); ++i)
        if (const int at = foundAt(i); at >= 0)
            return at;
    for (int i = current - 1; i >= 0; --i)
        if (const int at = foundAt(i); at >= 0)
            return at;
    return 0;
}

// A tile as assistive technologies read and press it: a button whose parent is the grid.
class TileAccessible : public AccessibleRow<NativeLauncherGrid>, public QAccessibleActionInterface {
public:
    using AccessibleRow::AccessibleRow;

    // The name, the rectangle, the state and the action all start from this test, because the row
    // is only a number and the tile list may be shorter than it.
    bool isValid() const override { return list_ && row_ >= 0 && row_ < static_cast<int>(list_->tiles().size()); }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        const NativeLauncherGrid::Tile& tile = list_->tiles()[static_cast<size_t>(row_)];
        return tile.placeholder ? QStringLiteral("Loading") : tile.name;
    }
    // Frames are in the grid's coordinates, while Qt's accessibility expects the screen's.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list_->tiles()[static_cast<size_t>(row_)].frame;
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // The validity test has to stand first: it ends the expression before an invalid row is
        // used as an index.
        s.disabled = !isValid() || list_->tiles()[static_cast<size_t>(row_)].placeholder || !list_->isEnabled();
        s.focusable = !s.disabled;
        s.focused = !s.disabled && list_->hasFocus() && list_->currentTile() == row_;
        return s;
    }
    // The cast matters: the action interface is the second base class and lies at another address
    // than the object's start, so returning plain this as void* would give the caller a wrong
    // pointer.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Placeholders and a disabled grid aren't tested here, since activate() turns both away.
        if (name == pressAction() && isValid())
            list_->activate(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Lists the painted tiles as children, as the grid has no child widgets that Qt could find by
// itself. The interfaces are made on request by accessibleTile().
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(NativeLauncherGrid* grid) : QAccessibleWidget(grid, QAccessible::Grouping) { }

    int childCount() const override { return static_cast<int>(grid()->tiles().size()); }
    QAccessibleInterface* child(int index) const override { return grid()->accessibleTile(index); }
    // Gives -1 for an interface of another kind and for a tile whose row no longer exists.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* tile = dynamic_cast<const TileAccessible*>(child);
        return tile && tile->isValid() ? tile->row() : -1;
    }
    // Takes a screen position. The whole cell counts as the tile, name and margins included, just
    // as it does for the mouse in tileAt().
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = grid()->mapFromGlobal(QPoint(x, y));
        const auto& tiles = grid()->tiles();
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i].frame.contains(at))
                return grid()->accessibleTile(static_cast<int>(i));
        return nullptr;
    }

private:
    NativeLauncherGrid* grid() const { return static_cast<NativeLauncherGrid*>(widget()); }
};

// Null lets Qt ask the next factory. The name is compared with the one in the meta-object,
// namespace included, so renaming or moving the class must be followed here, or assistive
// technologies lose the tiles.
QAccessibleInterface* gridAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tessary::NativeLauncherGrid") && object && object->isWidgetType())
        return new GridAccessible(static_cast<NativeLauncherGrid*>(object));
    return nullptr;
}

} // namespace

NativeLauncherGrid::NativeLauncherGrid(NativeLauncherModel& model, ConnectorArtworkCache& artwork, QWidget* parent)
    : QWidget(parent), model_(model), artwork_(artwork), icons_(model.store(), artwork)
{
    // A local static is initialised once per process, so further grids don't install the factory
    // again.
    static const bool accessible = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Without tracking, Qt sends move events only while a button is held, and there would be no
    // hover.
    setMouseTracking(true);
    KitFocusRing::follow(this);
    setAccessibleName(QStringLiteral("Apps"));
    // Artwork arriving repaints the tile it belongs to, nothing else.
    connect(&artwork_, &ConnectorArtworkCache::loaded, this, [this] { update(); });
    fade_.setDuration(120);
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the fade repaints just the pressed tile; paintTile() reads the shade from
    // pressShade_.
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressShade_ = value.toDouble();
        if (pressed_ >= 0 && pressed_ < static_cast<int>(tiles_.size()))
            update(tiles_[pressed_].frame);
    });
    // The index stays set during the fade, as it tells paintTile() which tile to shade. A fade
    // stopped before its end doesn't send finished, so relayout() and mousePressEvent() set
    // pressed_ themselves.
    connect(&fade_, &QVariantAnimation::finished, this, [this] { pressed_ = -1; });
    relayout();
}

// The break at 390 also picks the cell height in relayout() and heightForWidth(): an icon of 72
// goes with cells of 100, one of 80 with cells of 112. Change the three together.
int NativeLauncherGrid::iconSide() const
{
    return width() < 390 ? 72 : 80;
}

// The interfaces are registered with Qt's accessibility cache and aren't children of the grid, so
// they have to be removed by hand before it goes.
NativeLauncherGrid::~NativeLauncherGrid()
{
    dropAccessibleTiles();
}

// Made at the first request and then found again by id, so a client gets the same interface for a
// tile until the next relayout(). An index out of range gives null.
QAccessibleInterface* NativeLauncherGrid::accessibleTile(int index)
{
    if (index < 0 || index >= static_cast<int>(tiles_.size()))
        return nullptr;
    auto it = accessibleTiles_.find(index);
    if (it == accessibleTiles_.end())
        it = accessibleTiles_.insert(index, QAccessible::registerAccessibleInterface(new TileAccessible(this, index)));
    return QAccessible::accessibleInterface(*it);
}

void NativeLauncherGrid::dropAccessibleTiles()
{
    for (const QAccessible::Id id : std::as_const(accessibleTiles_))
        QAccessible::deleteAccessibleInterface(id);
    accessibleTiles_.clear();
}

// Runs on each model change and each resize and makes all tiles anew. The accessible interfaces go
// first, as they refer to rows of the old list.
void NativeLauncherGrid::relayout()
{
    dropAccessibleTiles();
    tiles_.clear();
    const int available = std::max(1, width());
    const int columns = columnsFor(available);
    // Integer division: 700 in 6 columns gives cells of 116 and leaves 4 pixels free at the right.
    // Under 448 the four columns get narrower than 112; a width of 360 makes them 90.
    const int cellWidth = available / columns;
    const int cellHeight = width() < 390 ? 100 : 112;
    std::vector<Tile> made;
    std::vector<QString> keys;
    if (model_.loading()) {
        // The fields stand in the order id, name, frame, custom, placeholder, reconnect. The
        // frames are filled in below, once the number of tiles is known.
        for (int i = 0; i < model_.placeholderCount(); ++i)
            made.push_back(Tile{{}, {}, {}, false, true, false});
        keys.resize(made.size());
    } else {
        for (const NativeConnector& app : model_.visibleConnectors()) {
            made.push_back(Tile{app.id, app.name, {}, false, false, model_.reconnectNeeded(app.id)});
            // The prefixes keep an app and a server apart even if their ids read the same.
            keys.push_back(QStringLiteral("app:") + app.id);
        }
        // These tiles carry no id. activate() reports one by its place among the custom tiles, and
        // the view looks that place up in visibleCustomConnections(), so they must keep that
        // list's order.
        for (const CustomMCPConnection& c : model_.visibleCustomConnections()) {
            made.push_back(Tile{{}, c.name, {}, true, false, false});
            keys.push_back(QStringLiteral("mcp:") + c.id.toString());
        }
    }
    // Filled row by row: with 6 columns, tile 8 stands in row 1, column 2, both counted from 0.
    for (size_t i = 0; i < made.size(); ++i) {
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        made[i].frame = QRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
    }
    tiles_ = std::move(made);
    // Has to run before keys_ is replaced: current_ is an index into the old keys, and these are
    // what lead to the same app among the new tiles.
    current_ = findAgain(keys_, current_, keys);
    keys_ = std::move(keys);
    // Only a grid with a tile to open is a stop of the Tab order.
    setFocusPolicy(opens(0) ? Qt::StrongFocus : Qt::NoFocus);
    // Hover and press are indexes into the old list and could now mean another tile, so both are
    // dropped and the fade is stopped. The next mouse move sets the hover again.
    hovered_ = -1;
    fade_.stop();
    pressed_ = -1;
    pressShade_ = 0;
    setAccessibleName(model_.loading() ? QStringLiteral("Loading apps") : QStringLiteral("Apps"));
    if (QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    // The tiles were made anew: the one with the keys is told again.
    reportFocus();
    // The number of rows may have changed, and with it the height the layout should give the grid.
    updateGeometry();
    update();
}

// Rounds the rows up: 13 tiles at a width of 700 make (13 + 5) / 6 = 3 rows and 3 * 112 + 28 = 364
// pixels. Without tiles only the 28 remain. It works from the width asked about, not the present
// one.
int NativeLauncherGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int rows = (static_cast<int>(tiles_.size()) + columns - 1) / columns;
    return rows * (width < 390 ? 100 : 112) + 28;
}

QSize NativeLauncherGrid::sizeHint() const
{
    return QSize(columnWidth * 6, heightForWidth(columnWidth * 6));
}

// The width decides the columns and the cell size. The keys are unchanged here, so relayout()
// finds the current tile at its old index.
void NativeLauncherGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

int NativeLauncherGrid::tileAt(const QPoint& point) const
{
    for (size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i].frame.contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

// Tells whether a tile can be current or opened. It takes any index, so -1 for no tile needs no
// test at the callers.
bool NativeLauncherGrid::opens(int index) const
{
    return index >= 0 && index < static_cast<int>(tiles_.size()) && !tiles_[size_t(index)].placeholder;
}

void NativeLauncherGrid::setCurrent(int index)
{
    if (!opens(index))
        return;
    // Both the tile left and the one entered are repainted, since the focus ring is part of a
    // tile's picture.
    if (opens(current_))
        update(tiles_[size_t(current_)].frame);
    current_ = index;
    update(tiles_[size_t(index)].frame);
    // Only the nearest scroll area is asked. current_ must be set by now, because the area learns
    // what to show through inputMethodQuery().
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(this); // by the cursor rectangle: the current tile
            break;
        }
    }
    // Told again when an arrow met the grid's edge: the key was heard, the keys stayed.
    reportFocus();
}

// Names the current tile to assistive technologies as a child of the grid. It does nothing without
// focus or a tile to open, so callers need not check.
void NativeLauncherGrid::reportFocus()
{
    if (!hasFocus() || !opens(current_))
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current_);
    QAccessible::updateAccessibility(&focus);
}

// QScrollArea asks for this rectangle when it brings a widget into view. Answering with the tile's
// frame scrolls to that tile and not to the grid as a whole.
QVariant NativeLauncherGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && opens(current_))
        return tiles_[size_t(current_)].frame;
    return QWidget::inputMethodQuery(query);
}

void NativeLauncherGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A current tile that can't be opened gives way to the first one, or to -1 when that can't be
    // opened either.
    if (!opens(current_))
        current_ = opens(0) ? 0 : -1;
    if (opens(current_))
        update(tiles_[size_t(current_)].frame);
    // After the grid's own focus news, which the toolkit sends once this returns.
    QMetaObject::invokeMethod(this, &NativeLauncherGrid::reportFocus, Qt::QueuedConnection);
}

void NativeLauncherGrid::keyPressEvent(QKeyEvent* event)
{
    // Arrows on the keypad carry the keypad modifier, so it alone is let through. Other
    // combinations, and all keys while no tile can be opened, go to the base class and so on to
    // the parent.
    if (!opens(current_) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int count = static_cast<int>(tiles_.size());
    const int columns = columnsFor(std::max(1, width()));
    const int row = current_ / columns;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        KitFocusRing::keyed(this);
        // With 13 tiles in 6 columns, Right from 5 goes on to 6 in the next row, Down from 8 would
        // be 14 and is held at 12, Down from 12 stays, and Up from 3 stays.
        int next = current_;
        if (event->key() == Qt::Key_Left)
            next = std::max(0, current_ - 1);
        else if (event->key() == Qt::Key_Right)
            next = std::min(count - 1, current_ + 1);
        else if (event->key() == Qt::Key_Up)
            next = current_ >= columns ? current_ - columns : current_;
        else if (row < (count - 1) / columns) // a shorter last row takes Down on its last tile
            next = std::min(count - 1, current_ + columns);
        setCurrent(next);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Repeats of a held key are swallowed, so holding Return opens the app once.
        if (!event->isAutoRepeat())
            activate(current_);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

// Moves inside one tile end at the comparison and cost no repaint.
void NativeLauncherGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int now = tileAt(event->position().toPoint());
    if (now == hovered_)
        return;
    if (hovered_ >= 0)
        update(tiles_[hovered_].frame);
    hovered_ = now;
    if (hovered_ >= 0)
        update(tiles_[hovered_].frame);
}

void NativeLauncherGrid::leaveEvent(QEvent*)
{
    if (hovered_ >= 0)
        update(tiles_[hovered_].frame);
    hovered_ = -1;
}

void NativeLauncherGrid::mousePressEvent(QMouseEvent* event)
{
    const int index = tileAt(event->position().toPoint());
    if (index < 0 || event->button() != Qt::LeftButton || tiles_[index].placeholder || !isEnabled())
        return;
    // The keys stand on the tile pressed, as they do on a button clicked.
    if (index != current_) {
        if (opens(current_))
            update(tiles_[size_t(current_)].frame);
        current_ = index;
        reportFocus();
    }
    // Pressing darkens at once.
    fade_.stop();
    // An earlier tile may still be fading. Its shade is drawn only while pressed_ names it, so it
    // needs a repaint as the index moves on.
    if (pressed_ >= 0 && pressed_ != index)
        update(tiles_[pressed_].frame);
    pressed_ = index;
    pressShade_ = 1;
    update(tiles_[index].frame);
}

void NativeLauncherGrid::release()
{
    if (pressed_ < 0)
        return;
    // Releasing fades the shade out, unless motion is reduced; the animation stops with the fade.
    if (Theme::traits().reduceMotion) {
        pressShade_ = 0;
        update(tiles_[pressed_].frame);
        pressed_ = -1;
        return;
    }
    // Starts from the present shade, so a release during a fade goes on from there without a jump.
    // pressed_ stays set until the animation ends.
    fade_.setStartValue(pressShade_);
    fade_.setEndValue(0.0);
    fade_.start();
}

// The press is settled first, because receivers of activate()'s signals may change the model and
// so the tiles. Outside the tiles the index is -1, which activate() ignores.
void NativeLauncherGrid::mouseReleaseEvent(QMouseEvent* event)
{
    release();
    if (event->button() == Qt::LeftButton)
        activate(tileAt(event->position().toPoint()));
}

// Placeholders and a disabled grid are turned away here, and not only in the event handlers, since
// assistive technologies call this directly.
void NativeLauncherGrid::activate(int index)
{
    if (index < 0 || index >= static_cast<int>(tiles_.size()) || tiles_[index].placeholder || !isEnabled())
        return;
    if (tiles_[index].custom) {
        int custom = 0;
        // Counts the custom tiles before this one: with three apps at 0 to 2 and servers at 3 and
        // 4, index 4 gives 1.
        for (int i = 0; i < index; ++i)
            custom += tiles_[i].custom ? 1 : 0;
        emit customActivated(custom);
    } else {
        emit tileActivated(tiles_[index].id);
    }
}

void NativeLauncherGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key opens the menu of the tile the keys stand on, at the tile.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const int index = keyboard ? current_ : tileAt(event->pos());
    // Servers have no menu here: the signal carries an app id, and their tiles have none.
    if (!opens(index) || tiles_[size_t(index)].custom)
        return;
    emit contextRequested(tiles_[size_t(index)].id,
                          keyboard ? mapToGlobal(tiles_[size_t(index)].frame.center()) : event->globalPos());
}

void NativeLauncherGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        // Updates are mostly asked for one frame at a time, and this test keeps them from
        // repainting the other tiles.
        if (event->rect().intersects(tiles_[i].frame))
            paintTile(painter, tiles_[i], static_cast<int>(i) == hovered_);
    }
}

// Paints from the bottom up: icon, hover shade, press shade, focus ring, badge, name. The tile has
// to be an element of tiles_, not a copy, because its index is worked out from its address.
void NativeLauncherGrid::paintTile(QPainter& painter, const Tile& tile, bool hovered)
{
    const int side = iconSide();
    const QRectF icon(tile.frame.center().x() - side / 2.0, tile.frame.top() + 6, side, side);
    const QPainterPath shape = KitPainting::continuousRect(icon, MiniAppIconArt::radius(side));
    if (tile.placeholder) {
        painter.fillPath(shape, Palette::placeholder().current());
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(icon.center().x() - 24, icon.bottom() + 8, 48, 12), 6, 6);
        painter.fillPath(capsule, Palette::placeholderSoft().current());
        return;
    }
    if (tile.custom) {
        MiniAppIconArt::paintCustomMCP(painter, icon, Theme::traits());
    } else {
        const auto app = NativeConnector::find(tile.id);
        // An id without a known connector or service is still painted, just without an icon name.
        const auto service = app ? app->service() : std::nullopt;
        MiniAppIconArt::paint(painter, icon, tile.id, service ? std::optional<QString>(service->icon) : std::nullopt,
                              &icons_, Theme::traits());
    }
    if (hovered)
        painter.fillPath(shape, QColor(0, 0, 0, 24));
    // A full press darkens with an alpha of 0.34; half way through the fade, at 0.5, it is 0.17.
    if (&tile - tiles_.data() == pressed_ && pressShade_ > 0)
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.34 * pressShade_));
    // The ring stands round the icon, as round a button, under the badge.
    if (&tile - tiles_.data() == current_ && KitFocusRing::shows(this)) {
        // The corner radius grows by the same room as the rectangle, which keeps the gap to the
        // icon even round the corners.
        const double room = KitFocusRing::room;
        KitFocusRing::paint(painter, icon.adjusted(-room, -room, room, room), MiniAppIconArt::radius(side) + room);
    }
    if (tile.reconnect) {
        // A square of 18 set back by 9 both ways is centred on the icon's top right corner. The
        // white disc is the ground for the symbol.
        const QRectF badge(icon.right() - 9, icon.top() - 9, 18, 18);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(badge);
        SystemSymbol::paint(painter, badge.toRect(), QStringLiteral("exclamationmark.circle.fill"), Qt::red, 18);
    }
    painter.setPen(Palette::primaryText().current());
    painter.setFont(MiniDesignText::font(TextStyle::caption));
    const QRectF label(tile.frame.left() + 4, icon.bottom() + 6, tile.frame.width() - 8, 18);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(tile.name, Qt::ElideRight, int(label.width())));
}

void NativeLauncherView::setAssistantName(const QString& name)
{
    title_->setText(name + QStringLiteral("’s apps"));
}

QString NativeLauncherView::title() const
{
    return title_->text();
}

// The model must not be null, since the grid takes a reference to it in the initialiser list. The
// view then becomes its parent.
NativeLauncherView::NativeLauncherView(NativeLauncherModel* model, ConnectorArtworkCache& artwork,
                                       std::function<void(const NativeConnectorDestination&)> onOpen,
                                       PageFactory managePage, QWidget* parent)
    : QWidget(parent), model_(model), onOpen_(std::move(onOpen)), search_(new QLineEdit(this)),
      grid_(new NativeLauncherGrid(*model, artwork, this)), footer_(new QWidget(this)),
      managePage_(std::move(managePage))
{
    model_->setParent(this);
    // Title, search and grid scroll together over the host's page background, each held to the
    // collection's readable width.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    auto* column = paddedColumn(body, {0, 12, 0, 8}, 0);

    title_ =
        new MiniDesignLabel(QString(), MiniDesignText::serifFont(TextStyle::largeTitle), Palette::primaryText(), body);
    title_->setContentsMargins(24, 0, 24, 20);
    setAssistantName(QStringLiteral("Quibb"));
    column->addWidget(readableWidth(title_, MiniDesignPageLayout::collection));

    auto* searchHolder = new QWidget(body);
    auto* searchPadding = new QVBoxLayout(searchHolder);
    searchPadding->setContentsMargins(20, 0, 20, 20);
    auto* searchBox = new KitPanel(Palette::surface(), 20, true, searchHolder);
    searchBox->setMinimumHeight(48);
    auto* row = paddedRow(searchBox, {13, 0, 13, 0}, 9);
    auto* glass = new QLabel(searchBox);
    setSymbolPicture(glass, QStringLiteral("magnifyingglass"), Palette::secondaryText(), 15, 18);
    row->addWidget(glass);
    // The search field, the grid and the footer were made with the view as parent, before the
    // scrolled body existed, and are moved into it here.
    search_->setParent(searchBox);
    search_->setPlaceholderText(QStringLiteral("Search apps"));
    search_->setObjectName(QStringLiteral("apps-search"));
    search_->setAccessibleName(QStringLiteral("Search apps"));
    makeSeeThrough(search_);
    row->addWidget(search_, 1);
    auto* clearSearch = new QToolButton(searchBox);
    clearSearch->setObjectName(QStringLiteral("apps-search-clear"));
    clearSearch->setAccessibleName(QStringLiteral("Clear search"));
    setSymbolIcon(clearSearch, QStringLiteral("xmark.circle.fill"), Palette::secondaryText(), 15);
    clearSearch->setAutoRaise(true);
    clearSearch->setMinimumSize(44, 44);
    clearSearch->setVisible(false);
    connect(clearSearch, &QToolButton::clicked, search_, &QLineEdit::clear);
    // The clear button takes the row's trailing padding while it shows.
    connect(search_, &QLineEdit::textChanged, searchBox, [row, clearSearch](const QString& text) {
        clearSearch->setVisible(!text.isEmpty());
        row->setContentsMargins(13, 0, text.isEmpty() ? 13 : 0, 0);
    });
    row->addWidget(clearSearch);
    // The search, its clear button while it shows, then the tiles.
    QWidget::setTabOrder(search_, clearSearch);
    searchPadding->addWidget(searchBox);
    column->addWidget(readableWidth(searchHolder, MiniDesignPageLayout::collection));

    auto* gridHolder = new QWidget(body);
    auto* gridPadding = new QVBoxLayout(gridHolder);
    gridPadding->setContentsMargins(16, 0, 16, 0);
    grid_->setParent(gridHolder);
    gridPadding->addWidget(grid_);
    column->addWidget(readableWidth(gridHolder, MiniDesignPageLayout::collection));
    footer_->setParent(body);
    column->addWidget(footer_);
    column->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // set by the scroll area
    layout->addWidget(scroll, 1);
    (new QVBoxLayout(footer_))->setContentsMargins(24, 0, 24, 0);

    connect(search_, &QLineEdit::textChanged, model_, &NativeLauncherModel::setSearch);
    // relayout() comes before the focus test because it sets the focus policy that the test reads.
    // The whole handler runs on any change, so each step must stand being repeated for a state
    // that hasn't changed; the three dialog steps keep their own guards against opening twice.
    connect(model_, &ChangeNotifier::changed, this, ConnectionsWidgets::oncePerTurn(this, [this] {
                model_->rememberCount();
                grid_->relayout();
                grid_->setEnabled(!model_->disconnecting());
                // A grid left with no tile to open gives the keys back to the search.
                if (grid_->hasFocus() && grid_->focusPolicy() == Qt::NoFocus)
                    search_->setFocus(Qt::OtherFocusReason);
                refreshFooter();
                confirmDisconnect();
                reportFailure();
                showManagement();
            }));
    connect(grid_, &NativeLauncherGrid::tileActivated, this, &NativeLauncherView::openTile);
    connect(grid_, &NativeLauncherGrid::customActivated, this, [this](int index) {
        // The list is read again at the click and the index checked against it, as the signal
        // carries only a place and not the server itself.
        const auto custom = model_->visibleCustomConnections();
        if (index >= 0 && index < static_cast<int>(custom.size()) && onOpen_)
            onOpen_(NativeConnectorDestination::customMCP(custom[index].id, false));
    });
    connect(grid_, &NativeLauncherGrid::contextRequested, this, &NativeLauncherView::showMenu);
    // Draws the footer for the state the model already has, without waiting for its first change.
    refreshFooter();
}

void NativeLauncherView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the desktop is not the grid appearing again.
    if (!event->spontaneous())
        model_->refreshConnections();
}

// A tile and the menu's Open entry both come through here, so both are counted under the same
// surface. Without an onOpen_ only the event is sent.
void NativeLauncherView::openTile(const QString& id)
{
    search_->clearFocus();
    Analytics::capture(AnalyticsEventName::mini_app_opened,
                       {{AnalyticsPropertyKey::destination, AnalyticsValue::fromString(id)},
                        {AnalyticsPropertyKey::surface, AnalyticsValue::fromString(QStringLiteral("launchpad"))}});
    if (onOpen_)
        onOpen_(NativeLauncherModel::destinationFor(id));
}

void NativeLauncherView::refreshFooter()
{
    // The click on Try again may be what led here, so the old widgets go by deleteLater and not at
    // once. Only direct children are listed; what is inside them goes with them.
    for (QWidget* child : footer_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    auto* layout = static_cast<QVBoxLayout*>(footer_->layout());
    if (model_->noMatches()) {
        auto* none = new MiniDesignLabel(QStringLiteral("No matching apps"), MiniDesignText::font(TextStyle::body),
                                         Palette::secondaryText(), footer_);
        none->setObjectName(QStringLiteral("apps-search-empty"));
        layout->addWidget(none);
    }
    if (const auto message = model_->failureMessage()) {
        layout->addWidget(new MiniDesignNotice(QStringLiteral("Connections couldn’t refresh"), *message,
                                               QStringLiteral("app.connected.to.app.below.fill"), footer_));
        layout->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { model_->refreshConnections(); }, footer_));
    }
}

// Null when the id has no known connector or service, and showMenu() then shows nothing. The
// handlers may use *app unchecked, because a service is found only through an existing app. The
// menu deletes itself when it closes.
QMenu* NativeLauncherView::menuFor(const QString& id)
{
    const auto app = NativeConnector::find(id);
    const auto service = app ? app->service() : std::nullopt;
    if (!service)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(SystemSymbol::icon(QStringLiteral("arrow.up.right"), Palette::primaryText().current(), 14),
                    QStringLiteral("Open"), this, [this, id] { openTile(id); });
    menu->addAction(SystemSymbol::icon(QStringLiteral("slider.horizontal.3"), Palette::primaryText().current(), 14),
                    QStringLiteral("Manage Connection"), this, [this, app] { model_->manage(*app); });
    // This only asks. The view calls the model's disconnect() from the alert in
    // confirmDisconnect() and nowhere else.
    menu->addAction(SystemSymbol::icon(QStringLiteral("personalhotspot.slash"), Palette::destructive().current(), 14),
                    QStringLiteral("Disconnect %1…").arg(service->connectionName()), this,
                    [this, app] { model_->requestDisconnect(*app); });
    return menu;
}

void NativeLauncherView::showMenu(const QString& id, const QPoint& globalPos)
{
    if (QMenu* menu = menuFor(id))
        menu->popup(globalPos);
}

// Keeps the sheet in step with the app the model says is being managed: none closes an open sheet,
// and an app opens one unless it is already there.
void NativeLauncherView::showManagement()
{
    const auto& app = model_->management();
    if (!app) {
        // Reset by an account change or the launcher going away: the sheet goes with it.
        if (sheet_)
            sheet_->close();
        return;
    }
    if (sheet_)
        return;
    const auto service = app->service();
    auto* sheet = new ConnectionSheet(service ? service->name : app->name, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The address book and Desktop Health have no management page in this build.
    if (service && !service->onDevice() && managePage_)
        sheet->setPage(managePage_(model_->store().presentedService(*service), sheet));
    else
        sheet->setPage(nullptr);
    sheet_ = sheet;
    // Tells the model when the user closes the sheet. Otherwise the app would stay set there, and
    // a later change could open the sheet again.
    connect(sheet, &QDialog::finished, this, [this] { model_->endManagement(); });
    sheet->open();
}

// Called on each model change, so the property marks an alert already on show; without it one
// failure would stack up several.
void NativeLauncherView::reportFailure()
{
    const auto error = model_->disconnectError();
    if (!error || property("reporting").toBool())
        return;
    setProperty("reporting", true);
    auto* alert = new KitAlert(QStringLiteral("Couldn’t disconnect"), *error, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
    connect(alert, &QDialog::finished, this, [this] {
        // The mark is lifted before the model is told, so a new error that follows can be shown.
        // Without dismissError() the same error would still be there at the next change.
        setProperty("reporting", false);
        model_->dismissError();
    });
    alert->open();
}

// Uses a mark like that of reportFailure(), under its own name, so the question and a failure
// don't block each other.
void NativeLauncherView::confirmDisconnect()
{
    const auto target = model_->disconnectTarget();
    if (!target || property("confirming").toBool())
        return;
    setProperty("confirming", true);
    auto* alert = new KitAlert(model_->confirmTitle(), model_->confirmMessage(), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* go = alert->addButton(model_->confirmButton(), KitAlert::Role::destructive);
    // The app is captured by value, so the answer applies to the one named in the question even if
    // the model's target has changed meanwhile.
    connect(alert, &QDialog::finished, this, [this, alert, go, app = *target] {
        setProperty("confirming", false);
        // Escape or any other way of closing counts as Cancel. The model has to hear of it, or the
        // next change would find the target still set and ask again.
        if (alert->clickedButton() == go)
            model_->disconnect(app);
        else
            model_->dismissDisconnect();
    });
    alert->open();
}

} // namespace tessary
