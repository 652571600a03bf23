/*
 * Paints the camera picture, the shade and the card guide, and lays four sections of child widgets
 * over them: top, detected values, status and bottom. Control runs in a ring: a button sends an
 * action to the model, the model signals a new state, rebuild replaces the sections from it and
 * relayout places them. Slots can stand in for the header, the controls, the detected values and
 * the status line. Showing and hiding the view, minimising its window and changes of the
 * application's state decide when the model runs.
 */
#include "CardScanKit/CardScannerView/CardScannerView.h"

#include "CardScanKit/CardScanCore/ScannerGeometry.h"
#include "CardScanKit/CardScannerView/ScannerButton.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace tessary {

namespace {

// A text on a rounded panel of the scanner: a chip of what was read, or the status line.
class PanelLabel : public QLabel {
public:
    PanelLabel(QColor fill, double radius, int padding, QWidget* parent = nullptr)
        : QLabel(parent), fill_(fill), radius_(radius)
    {
        // QLabel guesses the format by default; plain text keeps markup characters in a shown
        // string from being read as rich text.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setContentsMargins(padding, padding, padding, padding);
    }
    void setFill(QColor fill)
    {
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
        // The panel's painter has to end before QLabel paints its text, because a widget takes one
        // active painter at a time.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor fill_;
    double radius_;
};

// Makes a section without a background of its own, so the camera picture and guide painted by the
// view stay visible behind it.
QWidget* transparentBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setAttribute(Qt::WA_TranslucentBackground);
    return box;
}

} // namespace

CardScannerView::CardScannerView(const CardScannerConfiguration& configuration, ScannerSlots sections,
                                 ScanEngine::Validator validator,
                                 std::function<void(const ScannerProgress&)> onProgress,
                                 std::function<void(const ScanOutcome&)> onOutcome, ScannerModel::Services services,
                                 QWidget* parent)
    : QWidget(parent), model_(new ScannerModel(configuration, std::move(validator), std::move(onProgress),
                                               std::move(onOutcome), std::move(services), this)),
      slots_(std::move(sections))
{
    // The attribute tells Qt that paintEvent covers the whole rectangle, so Qt does not clear it
    // first. A path that left a part unpainted would show stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 420);
    setAccessibleName(model_->configuration().text(ScannerMessage::title));
    // The repaint is needed besides the rebuild, as the focus marker is painted by the view itself
    // and not by a section.
    connect(model_, &ScannerModel::stateChanged, this, [this] {
        rebuild();
        update();
    });
    connect(model_, &ScannerModel::announcement, this, [this](const QString& text) {
        // Qt 6.4 has no announcement event: the status line's name carries the news.
        if (statusLabel_)
            statusLabel_->setAccessibleName(text);
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { setScenePhase(currentPhase()); });
    rebuild();
}

CardScannerView::CardScannerView(const CardScannerConfiguration& configuration,
                                 std::function<void(const CardScanResult&)> onCompleted,
                                 std::function<void(const ScanOutcome&)> onOutcome, ScannerModel::Services services,
                                 QWidget* parent)
    : CardScannerView(
        configuration, ScannerSlots{}, {}, [](const ScannerProgress&) {},
        [onCompleted = std::move(onCompleted), onOutcome = std::move(onOutcome)](const ScanOutcome& outcome) {
            // A completed scan goes to onCompleted alone and the other endings go to onOutcome. An
            // empty callback is skipped, since calling an empty std::function throws.
            if (const CardScanResult* result = outcome.result()) {
                if (onCompleted)
                    onCompleted(*result);
            } else if (onOutcome) {
                onOutcome(outcome);
            }
        },
        std::move(services), parent)
{
}

CardScannerView::~CardScannerView()
{
    // The window can outlive the view, so the filter is taken off before the rest of the view is
    // torn down.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

QColor CardScannerView::colour(std::uint32_t argb) const
{
    // Keeps the top byte as alpha, which the QColor constructor for a plain QRgb would ignore:
    // 0x80000000 is black at about half opacity.
    return QColor::fromRgba(argb);
}

QRectF CardScannerView::guideRect() const
{
    return scannerGuideRect(QSizeF(size()), model_->configuration().appearance);
}

QString CardScannerView::statusText() const
{
    // Empty while a status slot stands in for the built-in line, since no label is made then.
    return statusLabel_ ? statusLabel_->text() : QString();
}

QString CardScannerView::numberChip() const
{
    // The pointer is null when the last rebuild made no chip, either because there was no preview
    // or because a slot draws the values.
    return numberLabel_ && !numberLabel_->isHidden() ? numberLabel_->text() : QString();
}

QString CardScannerView::expiryChip() const
{
    return expiryLabel_ && !expiryLabel_->isHidden() ? expiryLabel_->text() : QString();
}

void CardScannerView::send(ScannerAction action)
{
    model_->handle(action);
}

ScannerButton* CardScannerView::button(const QString& icon, const QString& text, const QString& name,
                                       ScannerAction action, QSize minimum)
{
    const ScannerAppearance& a = model_->configuration().appearance;
    ScannerButton::Look look{
        colour(a.buttonColor), colour(a.textColor), a.cornerRadius, a.iconSize, a.buttonTextSize, minimum};
    // Created without a parent: the caller has to add it to a layout, whose widget then owns it.
    auto* b = new ScannerButton(icon, text, name, look);
    connect(b, &QAbstractButton::clicked, this, [this, action] { send(action); });
    return b;
}

QWidget* CardScannerView::builtInControls()
{
    const CardScannerConfiguration& c = model_->configuration();
    const ScannerState& s = model_->state();
    // The row gets its parent when rebuild adds it to the layout of the top or bottom section.
    auto* row = transparentBox(nullptr);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(c.appearance.spacing));
    layout->addStretch();
    // Without a torch the button goes away just when the configuration asks for that; otherwise it
    // stays in place.
    if (c.controls.torchVisible && !(c.controls.hideTorchWhenUnavailable && !s.torchAvailable)) {
        const QSize side(int(c.appearance.buttonSize), int(c.appearance.buttonSize));
        // The icon shows the present state, while the accessible name says what a press will do: a
        // lit torch has the on icon and the torchOff text.
        layout->addWidget(button(s.torchEnabled ? c.appearance.torchOnIcon : c.appearance.torchOffIcon, {},
                                 c.text(s.torchEnabled ? ScannerMessage::torchOff : ScannerMessage::torchOn),
                                 ScannerAction::toggleTorch, side));
    }
    if (c.controls.retryVisible)
        layout->addWidget(
            button({}, c.text(ScannerMessage::retry), c.text(ScannerMessage::retry), ScannerAction::retry));
    if (c.controls.zoomVisible) {
        layout->addWidget(button(QStringLiteral("minus"), {}, c.text(ScannerMessage::zoomOut), ScannerAction::zoomOut));
        layout->addWidget(button(QStringLiteral("plus"), {}, c.text(ScannerMessage::zoomIn), ScannerAction::zoomIn));
    }
    layout->addStretch();
    return row;
}

void CardScannerView::rebuild()
{
    const ScannerState& s = model_->state();
    // An unchanged state keeps the widgets, and with them the focus and any press in progress. The
    // built_ flag lets the first call through even when the state still equals the default in
    // builtFor_.
    if (built_ && s == builtFor_)
        return;
    built_ = true;
    builtFor_ = s;
    const CardScannerConfiguration& c = model_->configuration();
    const ScannerAppearance& a = c.appearance;
    const ScannerSlots::SendAction sendAction = [this](ScannerAction action) { send(action); };
    const QColor ink = colour(a.textColor);
    // Takes its parent as an argument, so the label belongs to a section and is deleted with it on
    // the next rebuild.
    const auto text = [&](const QString& shown, double size, QWidget* parent) {
        auto* label = new QLabel(shown, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont f = label->font();
        f.setPixelSize(int(size));
        label->setFont(f);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
        return label;
    };
    // Noted before the old sections are hidden, since hiding a focused button moves the focus
    // away. The view takes the focus at the end, as that button is gone by then.
    const bool hadFocus = focusWidget() && isAncestorOf(focusWidget());
    // A press may be what changed the state: the old sections go once its handler has returned.
    for (QWidget* old : {top_, detected_, status_, bottom_}) {
        if (old) {
            // Deletion waits for the event loop, so the old section is hidden now to keep it from
            // showing beside the new one.
            old->hide();
            old->deleteLater();
        }
    }
    // These labels belong to the sections just dropped. One that is not built again must stay
    // null, because the announcement handler and the text getters test for that.
    statusLabel_ = numberLabel_ = expiryLabel_ = nullptr;

    // Top: the header (or its slot), then the controls when they sit at the top.
    top_ = transparentBox(this);
    auto* top = new QVBoxLayout(top_);
    top->setContentsMargins(int(a.spacing), int(a.spacing), int(a.spacing), int(a.spacing));
    top->setSpacing(int(a.spacing));
    if (slots_.header) {
        top->addWidget(slots_.header(s, sendAction));
    } else {
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(int(a.spacing));
        if (c.controls.closeVisible)
            titleRow->addWidget(button(a.closeIcon, {}, c.text(ScannerMessage::close), ScannerAction::close));
        // The stretch factor of 1 gives the title all the width that the close button leaves.
        titleRow->addWidget(text(c.text(ScannerMessage::title), a.titleSize, top_), 1);
        top->addLayout(titleRow);
        QLabel* instructions = text(c.text(ScannerMessage::instructions), a.bodySize, top_);
        instructions->setAlignment(Qt::AlignHCenter);
        top->addWidget(instructions);
    }
    if (c.controls.placement == ControlPlacement::top)
        top->addWidget(slots_.controls ? slots_.controls(s, sendAction) : builtInControls());

    // What was read so far.
    detected_ = transparentBox(this);
    auto* detected = new QVBoxLayout(detected_);
    detected->setContentsMargins(int(a.spacing), 0, int(a.spacing), 0);
    detected->setSpacing(6);
    detected->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (slots_.detectedValues) {
        detected->addWidget(slots_.detectedValues(s));
    } else {
        const auto chip = [&](const QString& shown, bool invalid, const QString& name) {
            auto* label =
                new PanelLabel(colour(invalid ? a.warningColor : a.previewColor), a.cornerRadius, 6, detected_);
            label->setText(shown);
            // PanelLabel turns wrapping on; a chip turns it off again so that a number is not
            // broken over two lines.
            label->setWordWrap(false);
            label->setAccessibleName(name);
            QFont f = label->font();
            f.setPixelSize(int(a.previewSize));
            label->setFont(f);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ink);
            label->setPalette(palette);
            detected->addWidget(label, 0, Qt::AlignHCenter);
            return label;
        };
        if (s.numberPreview)
            numberLabel_ = chip(*s.numberPreview, false, c.text(ScannerMessage::numberDetected));
        if (a.expiryPreviewVisible && s.expiryPreview)
            expiryLabel_ = chip(c.text(ScannerMessage::expiryPrefix) + u' ' + *s.expiryPreview, s.expiryPreviewInvalid,
                                c.text(ScannerMessage::expiryDetected));
    }

    // The status line.
    status_ = transparentBox(this);
    auto* status = new QVBoxLayout(status_);
    status->setContentsMargins(int(a.spacing), 0, int(a.spacing), 0);
    if (slots_.status) {
        status->addWidget(slots_.status(s));
    } else {
        // A visible warning outranks the success colour, and any other message gets the background
        // colour.
        const QColor fill = s.warningVisible                       ? colour(a.warningColor)
                            : s.message == ScannerMessage::success ? colour(a.successColor)
                                                                   : colour(a.backgroundColor);
        auto* line = new PanelLabel(fill, a.cornerRadius, 8, status_);
        line->setText(c.text(s.message));
        line->setAlignment(Qt::AlignHCenter);
        QFont f = line->font();
        f.setPixelSize(int(a.bodySize));
        line->setFont(f);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, ink);
        line->setPalette(palette);
        line->setAccessibleName(c.text(s.message));
        status->addWidget(line);
        statusLabel_ = line;
    }

    // Bottom: the controls, confirm, manual entry and the privacy line.
    bottom_ = transparentBox(this);
    auto* bottom = new QVBoxLayout(bottom_);
    bottom->setContentsMargins(int(a.spacing), int(a.spacing), int(a.spacing), int(a.spacing));
    bottom->setSpacing(8);
    bottom->addStretch();
    if (c.controls.placement == ControlPlacement::bottom)
        bottom->addWidget(slots_.controls ? slots_.controls(s, sendAction) : builtInControls());
    // The engine's finish sets this flag when a result waits for review, so the button appears
    // when there is something to confirm.
    if (s.readyToConfirm)
        bottom->addWidget(
            button({}, c.text(ScannerMessage::confirm), c.text(ScannerMessage::confirm), ScannerAction::confirm), 0,
            Qt::AlignHCenter);
    if (c.controls.manualEntryVisible)
        bottom->addWidget(button(a.manualIcon, c.text(ScannerMessage::manual), c.text(ScannerMessage::manual),
                                 ScannerAction::manualEntry),
                          0, Qt::AlignHCenter);
    if (a.privacyVisible) {
        auto* privacy = transparentBox(bottom_);
        auto* row = new QHBoxLayout(privacy);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* icon = new QLabel(privacy);
        const int side = QFontMetrics(font()).height();
        // Drawn at twice the size with a pixel ratio of 2, so the icon stays sharp on dense
        // screens: a side of 16 gives 32 by 32 pixels, laid out as 16 by 16.
        QPixmap art(side * 2, side * 2);
        art.setDevicePixelRatio(2);
        // A new pixmap starts with undefined pixels, so it is cleared before the symbol is drawn.
        art.fill(Qt::transparent);
        {
            // The block ends this painter before the pixmap is handed to the label, as a pixmap
            // should not be copied while it is being painted on.
            QPainter painter(&art);
            painter.setRenderHint(QPainter::Antialiasing);
            ScannerButton::paintSymbol(painter, a.privacyIcon, QRectF(0, 0, side, side), ink);
        }
        icon->setPixmap(art);
        row->addStretch();
        row->addWidget(icon);
        // Three pixels below the body size but not under 11: a body size of 13 would give 10 and
        // is raised to 11.
        QLabel* words = text(c.text(ScannerMessage::privacy), std::max(11.0, a.bodySize - 3), privacy);
        words->setWordWrap(false);
        row->addWidget(words);
        row->addStretch();
        bottom->addWidget(privacy);
    }
    // Widgets created under a parent that is already visible stay hidden until they are shown.
    for (QWidget* section : {top_, detected_, status_, bottom_})
        section->show();
    relayout();
    if (hadFocus)
        setFocus();
}

// Places the sections by hand, as the view has no layout of its own. The top section goes first,
// because the status line's fallback position reads its geometry.
void CardScannerView::relayout()
{
    if (!top_)
        return;
    const QRectF guide = guideRect();
    top_->setGeometry(0, 0, width(), top_->sizeHint().height());
    // The values take the lowest 104 units of the guide, or start at its top when the guide is not
    // that tall. A guide from 100 to 268 gives 164.
    const int detectedTop = int(std::max(guide.top(), guide.bottom() - 104));
    detected_->setGeometry(0, detectedTop, width(), std::max(0, int(guide.bottom()) - detectedTop));
    // Wrapped text grows taller as the view gets narrower, so the height is asked for this width.
    // The answer is negative when the height does not depend on the width, and the size hint is
    // used then.
    const int statusHeight =
        status_->heightForWidth(width()) > 0 ? status_->heightForWidth(width()) : status_->sizeHint().height();
    const int bottomHeight = bottom_->sizeHint().height();
    const int bottomTop = height() - bottomHeight;
    // Under the guide; on a screen too short for that, above it, clear of the top's controls and never over
    // the guide's foot, where what was read shows; failing that, just over the bottom's controls rather than
    // under them.
    int statusTop = int(guide.bottom() + 8);
    if (statusTop + statusHeight > bottomTop) {
        // QRect::bottom is the last row inside the rectangle, so 1 is added to get the first free
        // row below it.
        const int topBottom = top_->geometry().bottom() + 1;
        // With the guide from 100 to 268, a status height of 40 and the bottom section at 300, the
        // line would end at 316 and has to move. If the top section ends at 90, it goes to max(90,
        // 52) = 90 and ends at 130, clear of the values at 164. If the top section ends at 140, it
        // would end at 180, so it goes to max(100, 260) = 260 instead.
        statusTop = std::max(topBottom, int(guide.top()) - 8 - statusHeight);
        if (statusTop + statusHeight > detectedTop)
            statusTop = std::max(int(guide.top()), bottomTop - statusHeight);
    }
    status_->setGeometry(0, statusTop, width(), statusHeight);
    bottom_->setGeometry(0, bottomTop, width(), bottomHeight);
    // Where sections overlap, the one raised last lies on top, so the bottom section's buttons
    // stay in reach.
    for (QWidget* section : {top_, detected_, status_, bottom_})
        section->raise();
}

void CardScannerView::paintEvent(QPaintEvent*)
{
    const ScannerAppearance& a = model_->configuration().appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(rect());
    painter.fillRect(all, colour(a.backgroundColor));
    if (phase_ != ScenePhase::active) {
        // The cover: nothing of the camera while the window is not in use.
        painter.fillRect(all, Qt::black);
        return;
    }
    // The camera picture fills the view, cropped.
    if (CameraService* camera = model_->existingCamera()) {
        const QImage picture = camera->picture();
        if (!picture.isNull()) {
            // The larger ratio makes the picture cover the view in both directions. A 1280 by 720
            // picture in a 400 by 800 view is scaled by 800 / 720 to about 1422 by 800, and about
            // 511 is cut off on the left and on the right.
            const double s = std::max(all.width() / picture.width(), all.height() / picture.height());
            const QSizeF shown(picture.width() * s, picture.height() * s);
            painter.drawImage(
                QRectF(QPointF((all.width() - shown.width()) / 2, (all.height() - shown.height()) / 2), shown),
                picture);
        }
    }
    const QRectF guide = guideRect();
    QPainterPath shade;
    // With the odd-even rule, points inside both rectangles count as outside the path, so the
    // guide stays an unshaded hole.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(all);
    shade.addRect(guide);
    QColor shadeColour = colour(a.backgroundColor);
    // Replaces the alpha of the background colour, so the shade's strength comes from shadeOpacity
    // alone.
    shadeColour.setAlphaF(float(a.shadeOpacity));
    painter.fillPath(shade, shadeColour);
    if (a.guideVisible) {
        // The mitre join gives each corner mark a square outer corner, and flat caps end the arms
        // exactly at their length.
        QPen pen(colour(a.guideColor), a.guideStroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (a.guideStyle == GuideStyle::outline) {
            painter.drawRoundedRect(guide, a.cornerRadius, a.cornerRadius);
        } else {
            // Each mark is an open L drawn from one arm's end through the corner to the other's.
            // The moveTo calls keep the four marks from being joined by lines.
            const double l = scannerCornerArm(guide);
            QPainterPath corners;
            corners.moveTo(guide.left() + l, guide.top());
            corners.lineTo(guide.left(), guide.top());
            corners.lineTo(guide.left(), guide.top() + l);
            corners.moveTo(guide.right() - l, guide.top());
            corners.lineTo(guide.right(), guide.top());
            corners.lineTo(guide.right(), guide.top() + l);
            corners.moveTo(guide.left() + l, guide.bottom());
            corners.lineTo(guide.left(), guide.bottom());
            corners.lineTo(guide.left(), guide.bottom() - l);
            corners.moveTo(guide.right() - l, guide.bottom());
            corners.lineTo(guide.right(), guide.bottom());
            corners.lineTo(guide.right(), guide.bottom() - l);
            painter.drawPath(corners);
        }
    }
    const ScannerState& s = model_->state();
    if (model_->configuration().controls.focusMarkerVisible && s.focusPoint) {
        painter.setPen(QPen(colour(a.focusColor), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*s.focusPoint, 24, 24);
    }
}

void CardScannerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The model limits the text it reads by this size, so it has to hear of each resize, or its
    // rectangle would drift from the guide on screen.
    model_->setPreviewSize(QSizeF(size()));
    relayout();
}

void CardScannerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view may have been put in another window since it was last shown, so the window is
    // looked up on each show.
    watchWindow();
    model_->setPreviewSize(QSizeF(size()));
    // A spontaneous show comes from the window system, as when a minimised window is restored. The
    // phase change starts the model again in that case.
    if (event->spontaneous())
        return;
    appeared_ = true;
    // Assigned directly, because setScenePhase could start the model before the camera's signal is
    // connected below.
    phase_ = currentPhase();
    // The view can be shown many times; the unique connection keeps a new picture from asking for
    // several repaints.
    if (model_->hasEngine())
        connect(model_->camera(), &CameraService::pictureChanged, this, qOverload<>(&QWidget::update),
                Qt::UniqueConnection);
    model_->start();
}

void CardScannerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window hides its widgets too: that is a phase of the scene, not the end.
    if (event->spontaneous())
        return;
    // Cleared so that later phase changes do not start the model while the view is hidden.
    appeared_ = false;
    model_->teardown();
}

void CardScannerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the press, which lets a parent widget have it.
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    // The camera is asked to focus when tapping is enabled and there is an engine, while the model
    // is told of each left press.
    if (model_->configuration().controls.tapToFocusEnabled && model_->hasEngine())
        model_->camera()->focus(point, QSizeF(size()));
    model_->focus(point);
    update();
}

void CardScannerView::watchWindow()
{
    QWidget* window = this->window();
    if (window == watchedWindow_)
        return;
    // The filter moves along with the view, so the window left behind no longer reports to it.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window && window != this)
        window->installEventFilter(this);
}

bool CardScannerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange)
        setScenePhase(currentPhase());
    // The window's event is observed and not consumed: the base class returns false, so the window
    // still handles it.
    return QWidget::eventFilter(watched, event);
}

// Joins two sources: the application's state tells of a switch to another program, and the
// window's flag tells of this window being minimised while the application stays active.
ScenePhase CardScannerView::currentPhase() const
{
    const QWidget* window = this->window();
    const bool minimised = window && (window->windowState() & Qt::WindowMinimized);
    return scenePhaseOf(qGuiApp->applicationState(), minimised);
}

void CardScannerView::setScenePhase(ScenePhase phase)
{
    if (phase == phase_)
        return;
    // Stored before the repaint is requested and even while the view is hidden, so the next paint
    // picks the cover or the camera by the new phase. The model is started or stopped just between
    // a show and a hide.
    phase_ = phase;
    update();
    if (!appeared_)
        return;
    if (phase == ScenePhase::active)
        model_->start();
    else
        model_->stop();
}

} // namespace tessary
