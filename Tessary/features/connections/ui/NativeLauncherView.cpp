#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/features/connections/ui/ConnectionsWidgets.h"

#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/Analytics.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tessary {

namespace {

constexpr int columnWidth = 112;

QColor colourOf(const QString& hex)
{
    const QColor c(hex.startsWith(u'#') ? hex : u'#' + hex);
    return c.isValid() ? c : QColor(Qt::black);
}

} // namespace

NativeLauncherGrid::NativeLauncherGrid(NativeLauncherModel& model, ConnectorArtworkCache& artwork, QWidget* parent)
    : QWidget(parent), model_(model), artwork_(artwork)
{
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Apps"));
    // Artwork arriving repaints the tile it belongs to, nothing else.
    connect(&artwork_, &ConnectorArtworkCache::loaded, this, [this] { update(); });
    relayout();
}

int NativeLauncherGrid::iconSide() const
{
    return width() < 390 ? 72 : 80;
}

void NativeLauncherGrid::relayout()
{
    tiles_.clear();
    const int available = std::max(1, width());
    const int columns = std::max(4, std::min(available, 1120) / columnWidth);
    const int cellWidth = available / columns;
    const int cellHeight = width() < 390 ? 100 : 112;
    std::vector<Tile> made;
    if (model_.loading()) {
        for (int i = 0; i < NativeLauncherCount::fallback; ++i)
            made.push_back(Tile{{}, {}, {}, false, true, false});
    } else {
        for (const NativeConnector& app : model_.visibleConnectors())
            made.push_back(Tile{app.id, app.name, {}, false, false, model_.reconnectNeeded(app.id)});
        for (const CustomMCPConnection& c : model_.visibleCustomConnections())
            made.push_back(Tile{{}, c.name, {}, true, false, false});
    }
    for (size_t i = 0; i < made.size(); ++i) {
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        made[i].frame = QRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
    }
    tiles_ = std::move(made);
    hovered_ = -1;
    setAccessibleName(model_.loading() ? QStringLiteral("Loading apps") : QStringLiteral("Apps"));
    updateGeometry();
    update();
}

int NativeLauncherGrid::heightForWidth(int width) const
{
    const int columns = std::max(4, std::min(std::max(1, width), 1120) / columnWidth);
    const int rows = (static_cast<int>(tiles_.size()) + columns - 1) / columns;
    return rows * (width < 390 ? 100 : 112) + 28;
}

QSize NativeLauncherGrid::sizeHint() const
{
    return QSize(columnWidth * 6, heightForWidth(columnWidth * 6));
}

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

void NativeLauncherGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = tileAt(event->position().toPoint());
    if (index < 0 || event->button() != Qt::LeftButton || tiles_[index].placeholder || !isEnabled())
        return;
    if (tiles_[index].custom) {
        int custom = 0;
        for (int i = 0; i < index; ++i)
            custom += tiles_[i].custom ? 1 : 0;
        emit customActivated(custom);
    } else {
        emit tileActivated(tiles_[index].id);
    }
}

void NativeLauncherGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = tileAt(event->pos());
    if (index >= 0 && !tiles_[index].custom && !tiles_[index].placeholder)
        emit contextRequested(tiles_[index].id, event->globalPos());
}

void NativeLauncherGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        if (event->rect().intersects(tiles_[i].frame))
            paintTile(painter, tiles_[i], static_cast<int>(i) == hovered_);
    }
}

void NativeLauncherGrid::paintTile(QPainter& painter, const Tile& tile, bool hovered)
{
    const int side = iconSide();
    const QRectF icon(tile.frame.center().x() - side / 2.0, tile.frame.top() + 6, side, side);
    QPainterPath shape;
    shape.addRoundedRect(icon, side * 0.225, side * 0.225);
    if (tile.placeholder) {
        painter.fillPath(shape, Palette::placeholder().current());
        painter.fillRect(QRectF(icon.center().x() - 24, icon.bottom() + 8, 48, 12), Palette::placeholderSoft().current());
        return;
    }
    const auto entry = tile.custom ? std::nullopt : model_.store().presentationFor(tile.id);
    QImage art;
    if (entry) {
        if (const auto url = model_.store().artworkURL(entry->symbol.light_url))
            art = artwork_.image(*url, side);
    }
    if (entry && !art.isNull()) {
        QLinearGradient fill(icon.topLeft(), icon.bottomRight());
        const auto& colours = entry->light.background;
        for (size_t c = 0; c < colours.size(); ++c)
            fill.setColorAt(colours.size() == 1 ? 0 : double(c) / double(colours.size() - 1), colourOf(colours[c]));
        painter.fillPath(shape, colours.empty() ? QBrush(Palette::softFill().current()) : QBrush(fill));
        const double scale = std::clamp(entry->symbol.scale, 0.1, 1.0);
        const QRectF inner(icon.center().x() - side * scale / 2, icon.center().y() - side * scale / 2, side * scale,
                           side * scale);
        painter.drawImage(inner, art);
    } else {
        painter.fillPath(shape, Palette::softFill().current());
        const auto app = tile.custom ? std::nullopt : NativeConnector::find(tile.id);
        const QColor ink = Palette::kitInk().current();
        if (tile.custom) {
            SystemSymbol::paint(painter, icon.toRect(), QStringLiteral("point.3.connected.trianglepath.dotted"),
                                Palette::success().current(), side * 0.45);
        } else if (app && app->symbol != u"app") {
            SystemSymbol::paint(painter, icon.toRect(), app->symbol, ink, side * 0.5);
        } else {
            painter.setPen(ink);
            painter.setFont(MiniDesignText::systemFont(side * 0.45, QFont::DemiBold));
            painter.drawText(icon, Qt::AlignCenter, tile.name.left(1).toUpper());
        }
    }
    if (hovered)
        painter.fillPath(shape, QColor(0, 0, 0, 24));
    if (tile.reconnect) {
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

NativeLauncherView::NativeLauncherView(NativeLauncherModel* model, ConnectorArtworkCache& artwork,
                                       std::function<void(const NativeConnectorDestination&)> onOpen, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , onOpen_(std::move(onOpen))
    , search_(new QLineEdit(this))
    , grid_(new NativeLauncherGrid(*model, artwork, this))
    , footer_(new QWidget(this))
{
    model_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8);
    auto* title = new MiniDesignLabel(QStringLiteral("Quibb’s apps"), MiniDesignText::serifFont(TextStyle::largeTitle),
                                      Palette::primaryText(), this);
    layout->addWidget(title);
    search_->setPlaceholderText(QStringLiteral("Search apps"));
    search_->setObjectName(QStringLiteral("apps-search"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(48);
    layout->addWidget(search_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grid_);
    column->addWidget(footer_);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    new QVBoxLayout(footer_);

    connect(search_, &QLineEdit::textChanged, model_, &NativeLauncherModel::setSearch);
    connect(model_, &ChangeNotifier::changed, this, ConnectionsWidgets::oncePerTurn(this, [this] {
        grid_->relayout();
        grid_->setEnabled(!model_->disconnecting());
        refreshFooter();
        confirmDisconnect();
        reportFailure();
    }));
    connect(grid_, &NativeLauncherGrid::tileActivated, this, &NativeLauncherView::openTile);
    connect(grid_, &NativeLauncherGrid::customActivated, this, [this](int index) {
        const auto custom = model_->visibleCustomConnections();
        if (index >= 0 && index < static_cast<int>(custom.size()) && onOpen_)
            onOpen_(NativeConnectorDestination::customMCP(custom[index].id, false));
    });
    connect(grid_, &NativeLauncherGrid::contextRequested, this, &NativeLauncherView::showMenu);
    refreshFooter();
    model_->refreshConnections();
}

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
        layout->addWidget(new MiniDesignAction(QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary,
                                               false, std::nullopt, std::nullopt,
                                               [this] { model_->refreshConnections(); }, footer_));
    }
}

void NativeLauncherView::showMenu(const QString& id, const QPoint& globalPos)
{
    const auto app = NativeConnector::find(id);
    const auto service = app ? app->service() : std::nullopt;
    if (!service)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Open"), this, [this, id] { openTile(id); });
    menu->addAction(QStringLiteral("Disconnect %1…").arg(service->connectionName()), this,
                    [this, app] { model_->requestDisconnect(*app); });
    menu->popup(globalPos);
}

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
        setProperty("reporting", false);
        model_->dismissError();
    });
    alert->open();
}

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
    connect(alert, &QDialog::finished, this, [this, alert, go, app = *target] {
        setProperty("confirming", false);
        if (alert->clickedButton() == go)
            model_->disconnect(app);
        else
            model_->dismissDisconnect();
    });
    alert->open();
}

} // namespace tessary
