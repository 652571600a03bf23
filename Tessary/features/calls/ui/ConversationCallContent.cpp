/*
 * Shows one phone call as a scrolling page: header, animated participants strip, recording player,
 * outcome and transcript. The store and the player hold the truth; their change signals lead to
 * refresh(), which asks the ConversationCallPresentation functions what to show and pushes the
 * answers into widgets that build() made once. User input goes the other way, from buttons, slider
 * and row times into the player, whose change signal brings the result back on screen. Beside that
 * loop the page keeps a short arrival pulse, whether it follows the newest line, and a timer for
 * the recording notice.
 */
#include "Tessary/features/calls/ui/ConversationCallContent.h"

#include "Tessary/features/calls/CallsStyle.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/calls/ConversationCallPlayback.h"
#include "TessaryCore/calls/ConversationCallStore.h"
#include "TessaryCore/calls/PhoneCallStatus.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace P = ConversationCallPresentation;

namespace {

bool reduceMotion()
{
    return Theme::traits().reduceMotion;
}

// The label starts empty because the refresh methods fill it later. Selectable labels also accept
// the keyboard, so their text can be copied without a mouse.
QLabel* textLabel(const QFont& font, const DynamicColour& colour, QWidget* parent, bool selectable = false)
{
    auto* label = new MiniDesignLabel(QString(), font, colour, parent);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// A button that shows one of the calls glyphs.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(QString glyph, int side, QString label, QWidget* parent, std::optional<QColor> disc = std::nullopt)
        : QAbstractButton(parent), glyph_(std::move(glyph)), side_(side), disc_(disc)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
        setToolTip(label);
    }
    void setGlyph(const QString& glyph)
    {
        // refreshPanel() calls this on every change of the player, so an unchanged glyph must not
        // cost a repaint.
        if (glyph_ == glyph)
            return;
        glyph_ = glyph;
        update();
    }
    const QString& glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : Metrics::disabledOpacity);
        if (disc_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*disc_);
            painter.drawEllipse(rect());
        }
        // The glyph gets less room on a disc so that it stays inside the circle: 0.3 off either
        // side leaves 40 percent of the button, while 0.15 leaves 70 percent, or 16.8 of a side of
        // 24.
        const double inset = side_ * (disc_ ? 0.3 : 0.15);
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // The ink is read at paint time, so a repaint after a change of appearance is enough to
        // recolour the glyph. The disc colour, by contrast, was fixed at construction.
        SystemSymbol::paint(painter, box, glyph_, Palette::primaryText().current(), SystemSymbol::points(box.height()));
    }

private:
    QString glyph_;
    int side_;
    std::optional<QColor> disc_;
};

// A rounded card in the canvas colour.
void paintCanvasCard(QPainter& painter, const QRect& rect)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::canvas().current());
    painter.drawRoundedRect(QRectF(rect), CallsStyle::recordingCardRadius, CallsStyle::recordingCardRadius);
}

// A transcript row; its background shows the highlight.
class TurnRow : public QWidget {
public:
    using QWidget::QWidget;
    void setHighlighted(bool on)
    {
        if (highlighted_ == on)
            return;
        highlighted_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An ordinary row paints nothing of its own, so the page behind shows through.
        if (!highlighted_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentSoft().current());
        painter.drawRoundedRect(QRectF(rect()), CallsStyle::turnRadius, CallsStyle::turnRadius);
    }

private:
    bool highlighted_ = false;
};

} // namespace

// ---- participants strip ----

CallParticipantsStrip::CallParticipantsStrip(Clock& clock, QWidget* parent) : QWidget(parent), time_(clock)
{
    // A tick just asks for a repaint. paintEvent() works the elapsed time out from the clock
    // again, so a late or missed tick cannot make the shown time drift.
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    motion_.setDuration(350);
    motion_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // progress_ runs from 0 at rest to 1 while a line is announced, and drives both the growth
        // of the speaker's tile and the height of the bars, so the two move together.
        progress_ = value.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Participants"));
}

// Takes a full picture of the call each time and works out what changed by itself, so it can be
// called on every refresh. The motion starts solely on a change of `arrival`; repeated calls with
// the same value leave a running one alone.
void CallParticipantsStrip::setState(const PhoneCallDetail& call, std::optional<QString> contactName, bool reconnecting,
                                     bool arrival)
{
    const bool wasActive = active_;
    call_ = call;
    active_ = call.isActive();
    assistant_ = P::assistantTile(call, arrival);
    party_ = P::partyTile(call, contactName, arrival);
    reconnecting_ = reconnecting;
    // A call that is over has no announcing pose, so its target is rest even with `arrival` set.
    const double target = active_ && arrival ? 1.0 : 0.0;
    if (arrival != arrival_) {
        arrival_ = arrival;
        motion_.stop();
        if (reduceMotion()) {
            progress_ = target;
        } else {
            // Starting from the present progress avoids a jump when a pulse is cut short: ended at
            // 0.6, the motion runs from 0.6 back to 0.
            motion_.setStartValue(progress_);
            motion_.setEndValue(target);
            motion_.start();
        }
    }
    // sizeHint() depends on whether the call is active, and the layout asks for it again only when
    // told to.
    if (wasActive != active_)
        updateGeometry();
    setAccessibleDescription(statusText());
    updateClock();
    update();
}

// The settled height for the present state, without progress_; paintEvent() blends between two
// such heights.
double CallParticipantsStrip::barHeight(int index) const
{
    return P::barHeight(index, active_, arrival_, reduceMotion());
}

// The same parts that paintEvent() draws, joined as one string for the accessible description,
// since painted text cannot be read by assistive tools. Empty until the first setState().
QString CallParticipantsStrip::statusText() const
{
    if (!call_)
        return {};
    QString text = P::result(*call_);
    if (reconnecting_)
        text += QStringLiteral(" \u00B7 Reconnecting");
    return text + QStringLiteral(" \u00B7 ") + PhoneCallStatus::time(P::clockSeconds(*call_, time_.now()));
}

void CallParticipantsStrip::updateClock()
{
    // The clock only moves while the call is live and on screen.
    const bool run = active_ && isVisible();
    // Starting a running QTimer restarts its interval. Refreshes that come more than once a second
    // would then push the tick off again and again, and the time would stand still between them.
    if (run && !clock_.isActive())
        clock_.start();
    else if (!run)
        clock_.stop();
}

void CallParticipantsStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Visibility can change without a setState(), so showing and hiding decide about the timer
    // again.
    updateClock();
}

void CallParticipantsStrip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateClock();
}

QSize CallParticipantsStrip::sizeHint() const
{
    const int square = active_ ? CallsStyle::tileSquareActive : CallsStyle::tileSquare;
    const int padding = active_ ? 20 : 4;
    // The height adds up what paintEvent() lays out: padding above and below, the square, a gap of
    // 10, a caption of 36, a gap of 12 and a status line of 22. At rest that is the square plus
    // 88, active the square plus 120. The vertical size policy is fixed, so a change to one side
    // must be made in the other or the status line is cut off.
    return QSize(3 * CallsStyle::tileWidth, padding * 2 + square + 10 + 36 + 12 + 22);
}

// `column` starts at the top of the resting square. The square grows about its own centre and may
// reach beyond the column, while the caption is placed by the resting size and does not move with
// it.
void CallParticipantsStrip::paintTile(QPainter& painter, const QRectF& column, const P::Tile& tile)
{
    const double square = active_ ? CallsStyle::tileSquareActive : CallsStyle::tileSquare;
    // Between rest and speaking by the motion; the tile of the speaker grows unless motion is reduced.
    const double grow = tile.speaking && !reduceMotion() ? 1.0 + (CallsStyle::speakingScale - 1.0) * progress_ : 1.0;
    QRectF box(column.center().x() - square / 2, column.top(), square, square);
    const QPointF centre = box.center();
    box = QRectF(centre.x() - square * grow / 2, centre.y() - square * grow / 2, square * grow, square * grow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile.speaking ? Palette::accentSoft().current() : Palette::canvas().current());
    painter.drawRoundedRect(box, CallsStyle::tileRadius, CallsStyle::tileRadius);
    QFont monogram = MiniDesignText::systemFont(active_ ? 38 : 28, QFont::Medium);
    painter.setFont(monogram);
    painter.setPen(tile.speaking ? Palette::success().current() : Palette::secondaryText().current());
    painter.drawText(box, Qt::AlignCenter, tile.monogram);
    painter.setFont(MiniDesignText::font(TextStyle::caption));
    painter.setPen(Palette::secondaryText().current());
    const QRectF caption(column.left(), column.top() + square + 10, column.width(), 36);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, tile.caption);
}

void CallParticipantsStrip::paintEvent(QPaintEvent*)
{
    // Before the first setState() there is no call to describe, and the code below reads *call_
    // unchecked.
    if (!call_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double padding = active_ ? 20 : 4;
    const double square = active_ ? CallsStyle::tileSquareActive : CallsStyle::tileSquare;
    // The 48 is the two gaps of 24 between the bars and the tiles on either side; barsLeft uses
    // the same 24.
    const double rowWidth = 2 * CallsStyle::tileWidth + CallsStyle::barsWidth + 48;
    const double left = (width() - rowWidth) / 2;
    // The 46 is the caption's gap of 10 and its height of 36, the figures used in paintTile().
    paintTile(painter, QRectF(left, padding, CallsStyle::tileWidth, square + 46), assistant_);
    paintTile(painter, QRectF(left + rowWidth - CallsStyle::tileWidth, padding, CallsStyle::tileWidth, square + 46),
              party_);

    // The bars, between rest and announcing heights by the motion.
    const double barsLeft = left + CallsStyle::tileWidth + 24;
    const double totalBars = P::levelBarCount * CallsStyle::barWidth + (P::levelBarCount - 1) * CallsStyle::barSpacing;
    // The bars as a group may be narrower than the room kept for them, so they start at half of
    // what is left over.
    double x = barsLeft + (CallsStyle::barsWidth - totalBars) / 2;
    QColor fill = active_ ? Palette::success().current() : Palette::separator().current();
    if (active_)
        fill.setAlphaF(0.55f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    for (int i = 0; i < P::levelBarCount; ++i) {
        const double rest = P::barHeight(i, false, false, false);
        const double loud = P::barHeight(i, active_, true, reduceMotion());
        // A plain blend of the two settled heights: with a rest of 6, a loud height of 20 and
        // progress 0.5 the bar is 13 high. It is centred on the square, so it grows up and down
        // alike.
        const double height = rest + (loud - rest) * progress_;
        painter.drawRoundedRect(QRectF(x, padding + (square - height) / 2, CallsStyle::barWidth, height), 1.5, 1.5);
        x += CallsStyle::barWidth + CallsStyle::barSpacing;
    }

    // The status line: a dot, the result, the reconnecting note and the clock.
    const double lineTop = padding + square + 46 + 12;
    QFont result = MiniDesignText::font(TextStyle::subheadline, QFont::Medium);
    QFont small = MiniDesignText::font(TextStyle::subheadline);
    const QString status = P::result(*call_);
    const QString reconnect = reconnecting_ ? QStringLiteral("\u00B7 Reconnecting") : QString();
    const QString clock = QStringLiteral("\u00B7 ") + PhoneCallStatus::time(P::clockSeconds(*call_, time_.now()));
    const QFontMetricsF resultMetrics(result);
    const QFontMetricsF smallMetrics(small);
    // The line is measured before it is drawn so that it can be centred as a whole. With a status
    // 60 wide, a clock 40 wide and no reconnecting note the total is 6 + 7 + 60 + 7 + 40 = 120, so
    // in a strip of 400 it starts at 140. The steps of `cursor` below must add up to the same sum.
    const double total = 6 + 7 + resultMetrics.horizontalAdvance(status)
                         + (reconnect.isEmpty() ? 0 : 7 + smallMetrics.horizontalAdvance(reconnect)) + 7
                         + smallMetrics.horizontalAdvance(clock);
    double cursor = (width() - total) / 2;
    const QRectF line(0, lineTop, width(), 22);
    painter.setBrush(active_ ? Palette::success().current() : Palette::tertiaryText().current());
    painter.drawEllipse(QRectF(cursor, line.center().y() - 3, 6, 6));
    // The dot's width of 6 and the gap of 7.
    cursor += 13;
    painter.setFont(result);
    painter.setPen(Palette::primaryText().current());
    // The rectangle is as wide as the strip, not as the text, so rounding in the measured width
    // cannot clip the last letter.
    painter.drawText(QRectF(cursor, line.top(), width(), line.height()), Qt::AlignVCenter | Qt::AlignLeft, status);
    cursor += resultMetrics.horizontalAdvance(status) + 7;
    painter.setFont(small);
    painter.setPen(Palette::secondaryText().current());
    if (!reconnect.isEmpty()) {
        painter.drawText(QRectF(cursor, line.top(), width(), line.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         reconnect);
        cursor += smallMetrics.horizontalAdvance(reconnect) + 7;
    }
    painter.drawText(QRectF(cursor, line.top(), width(), line.height()), Qt::AlignVCenter | Qt::AlignLeft, clock);
}

// ---- content ----

ConversationCallContent::ConversationCallContent(ConversationCallStore& store, ConversationCallPlayback& playback,
                                                 std::function<std::optional<QString>()> token,
                                                 std::function<void()> retryRecording, Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), playback_(playback), token_(std::move(token)),
      retryRecording_(std::move(retryRecording)), clock_(clock)
{
    // The store and the player are held by reference and must outlive this widget. This timer ends
    // the arrival pulse: it clears the flag and refreshes, which sends the strip back to rest and
    // lets the highlight be chosen anew.
    arrivalEnd_.setSingleShot(true);
    arrivalEnd_.setInterval(CallsStyle::arrivalPulseMs);
    connect(&arrivalEnd_, &QTimer::timeout, this, [this] {
        arrival_ = false;
        refresh();
    });
    noticeFlip_.setSingleShot(true);
    connect(&noticeFlip_, &QTimer::timeout, this, &ConversationCallContent::refreshNotice);
    // Must come before the first refresh(), which uses the widgets without checking them.
    build();
    connect(&store_, &ConversationCallStore::changed, this, [this](ConversationCallStore::Field field) {
        // The pulse is updated before the refresh, since refresh() passes arrival_ on to the strip
        // and the highlight. The other order would show a new line one change late.
        if (field == ConversationCallStore::Field::arrivingTurn)
            arrivingTurnChanged();
        refresh();
    });
    connect(&playback_, &ConversationCallPlayback::changed, this, &ConversationCallContent::refresh);
    // Signals sent before this widget existed were missed, so the state the store already holds is
    // taken over once by hand.
    arrivingTurnChanged();
    refresh();
    // Shown for the first time with a live call: the newest line is in sight.
    if (store_.call() && store_.call()->isActive() && !store_.call()->transcript.empty())
        QMetaObject::invokeMethod(
            this, [this] { scrollToLatest(false); }, Qt::QueuedConnection);
}

std::optional<QString> ConversationCallContent::token() const
{
    // No function and a function without a result look the same to callers: there is no session,
    // and playback does not start.
    return token_ ? token_() : std::nullopt;
}

// Gathers the player's state into one value, so the presentation functions work from plain data
// and not from the live player.
CallPlaybackSnapshot ConversationCallContent::snapshot() const
{
    return CallPlaybackSnapshot{playback_.callID(),   playback_.playing(),  playback_.loading(), playback_.failed(),
                                playback_.position(), playback_.duration(), playback_.speed()};
}

// Runs once. Texts, visibility and enabled states are left to the refresh methods, apart from
// labels that do not change; a new part of the page therefore usually needs a line here and one in
// a refresh method.
void ConversationCallContent::build()
{
    // A grid rather than a column, because the scroll area and the jump button share cell (0, 0)
    // and the button has to float over the page.
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_, 0, 0);
    // Only what the user does moves this; the view's own scrolling does not.
    connect(scroll_->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { userScrolled(); });

    auto* page = new QWidget;
    column_ = paddedColumn(page, {CallsStyle::contentSideMargin, 16, CallsStyle::contentSideMargin, 40},
                           CallsStyle::sectionSpacing);

    // Header.
    auto* header = new QWidget(page);
    auto* headerLayout = flatColumn(header, 8);
    title_ = new MiniDesignLabel(QString(), MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                 Palette::primaryText(), header);
    kind_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), header);
    objective_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), header);
    started_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::tertiaryText(), header);
    for (QWidget* line : {static_cast<QWidget*>(title_), static_cast<QWidget*>(kind_),
                          static_cast<QWidget*>(objective_), static_cast<QWidget*>(started_)})
        headerLayout->addWidget(line);
    column_->addWidget(header);

    strip_ = new CallParticipantsStrip(clock_, page);
    column_->addWidget(strip_);

    // Recording panel.
    panelCard_ = new KitSurface(paintCanvasCard, page);
    auto* panel = paddedColumn(panelCard_,
                               {CallsStyle::recordingCardPadding, CallsStyle::recordingCardPadding,
                                CallsStyle::recordingCardPadding, CallsStyle::recordingCardPadding},
                               16);
    auto* titleRow = new QHBoxLayout;
    auto* listen =
        textLabel(MiniDesignText::font(TextStyle::subheadline, QFont::Medium), Palette::primaryText(), panelCard_);
    listen->setText(QStringLiteral("Listen to the call"));
    auto* share =
        new GlyphButton(QStringLiteral("square.and.arrow.up"), 24, QStringLiteral("Share recording"), panelCard_);
    // The desktop's share is the address on the clipboard: the https link itself, never a file.
    connect(share, &QAbstractButton::clicked, this, [this] {
        if (store_.call())
            if (const auto url = store_.call()->audioURL())
                Pasteboard::system().setText(url->toString(), false);
    });
    titleRow->addWidget(listen);
    titleRow->addStretch(1);
    titleRow->addWidget(share);
    panel->addLayout(titleRow);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(20);
    // This glyph and label are starting values; refreshPanel() swaps both as playback starts and
    // pauses.
    playButton_ = new GlyphButton(QStringLiteral("play.fill"), CallsStyle::playButton, QStringLiteral("Play recording"),
                                  panelCard_, Palette::sage());
    connect(playButton_, &QAbstractButton::clicked, this, &ConversationCallContent::togglePlayback);
    backButton_ = new GlyphButton(QStringLiteral("gobackward.10"), 30, QStringLiteral("Back 10 seconds"), panelCard_);
    connect(backButton_, &QAbstractButton::clicked, this,
            [this] { playback_.seek(playback_.position() - ConversationCallPlayback::skipSeconds); });
    forwardButton_ =
        new GlyphButton(QStringLiteral("goforward.10"), 30, QStringLiteral("Forward 10 seconds"), panelCard_);
    connect(forwardButton_, &QAbstractButton::clicked, this,
            [this] { playback_.seek(playback_.position() + ConversationCallPlayback::skipSeconds); });
    speedButton_ = new QToolButton(panelCard_);
    speedButton_->setPopupMode(QToolButton::InstantPopup);
    speedButton_->setAutoRaise(true);
    speedButton_->setFont(MiniDesignText::font(TextStyle::subheadline));
    speedButton_->setAccessibleName(QStringLiteral("Playback speed"));
    auto* speeds = new QMenu(speedButton_);
    // Picking a speed just tells the player. The label on the button follows through the player's
    // change signal, so it shows what the player has taken on.
    for (const float speed : ConversationCallPlayback::playbackSpeeds)
        speeds->addAction(P::speedLabel(speed), this, [this, speed] { playback_.setSpeed(speed); });
    speedButton_->setMenu(speeds);
    controls->addWidget(playButton_);
    controls->addWidget(backButton_);
    controls->addWidget(forwardButton_);
    controls->addStretch(1);
    controls->addWidget(speedButton_);
    panel->addLayout(controls);

    slider_ = new QSlider(Qt::Horizontal, panelCard_);
    slider_->setAccessibleName(QStringLiteral("Recording position"));
    // Milliseconds, so a drag lands on an exact time.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // refreshPanel() moves the slider as the recording plays, and that emits valueChanged as
        // well. Without the flag each such move would seek the player to where it already is. A
        // value of 12345 set by the user seeks to 12.345 seconds.
        if (!updatingSlider_)
            playback_.seek(double(value) / 1000.0);
    });
    panel->addWidget(slider_);
    auto* times = new QHBoxLayout;
    QFont digits = MiniDesignText::font(TextStyle::caption);
    digits.setStyleHint(QFont::Monospace);
    positionText_ = textLabel(digits, Palette::secondaryText(), panelCard_);
    durationText_ = textLabel(digits, Palette::secondaryText(), panelCard_);
    durationText_->setAlignment(Qt::AlignRight);
    times->addWidget(positionText_);
    times->addStretch(1);
    times->addWidget(durationText_);
    panel->addLayout(times);

    loadingRow_ = new QWidget(panelCard_);
    auto* loadingLayout = new QHBoxLayout(loadingRow_);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(new ProgressSpinner(14, Palette::secondaryText(), loadingRow_));
    auto* loadingText = textLabel(MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), loadingRow_);
    loadingText->setText(QStringLiteral("Loading recording\u2026"));
    loadingLayout->addWidget(loadingText, 1);
    panel->addWidget(loadingRow_);
    auto* failure = new QPushButton(QStringLiteral("Recording unavailable. Try again"), panelCard_);
    failure->setFlat(true);
    failure->setFont(MiniDesignText::font(TextStyle::caption));
    connect(failure, &QPushButton::clicked, this, &ConversationCallContent::retryPlayback);
    failureButton_ = failure;
    panel->addWidget(failureButton_, 0, Qt::AlignLeft);
    column_->addWidget(panelCard_);

    // Outcome.
    outcome_ = new QWidget(page);
    auto* outcomeLayout = flatColumn(outcome_, 10);
    headlineRow_ = new QWidget(outcome_);
    auto* headlineLayout = flatRow(headlineRow_, 10);
    checkmark_ = new QLabel(headlineRow_);
    setSymbolPicture(checkmark_, QStringLiteral("checkmark"), Palette::success(), SystemSymbol::points(18), 18);
    checkmark_->setContentsMargins(0, 3, 0, 0);
    QFont headlineFont = MiniDesignText::font(TextStyle::title2, QFont::DemiBold);
    headline_ = textLabel(headlineFont, Palette::primaryText(), headlineRow_, true);
    headlineLayout->addWidget(checkmark_, 0, Qt::AlignTop);
    headlineLayout->addWidget(headline_, 1);
    outcomeLayout->addWidget(headlineRow_);
    failureReason_ = textLabel(MiniDesignText::font(TextStyle::body), Palette::primaryText(), outcome_, true);
    summary_ = textLabel(MiniDesignText::font(TextStyle::body), Palette::primaryText(), outcome_, true);
    outcomeLayout->addWidget(failureReason_);
    outcomeLayout->addWidget(summary_);
    notice_ = new QWidget(outcome_);
    auto* noticeLayout = flatColumn(notice_, 8);
    noticeText_ = textLabel(MiniDesignText::font(TextStyle::caption), Palette::tertiaryText(), notice_);
    auto* retry = new QPushButton(QStringLiteral("Try again"), notice_);
    retry->setFlat(true);
    retry->setFont(MiniDesignText::font(TextStyle::caption));
    connect(retry, &QPushButton::clicked, this, [this] {
        // The injected function is optional, but the signal is sent either way, so a listener can
        // react without one.
        if (retryRecording_)
            retryRecording_();
        emit retryRequested();
    });
    noticeRetry_ = retry;
    noticeLayout->addWidget(noticeText_);
    noticeLayout->addWidget(noticeRetry_, 0, Qt::AlignLeft);
    outcomeLayout->addWidget(notice_);
    column_->addWidget(outcome_);

    // Transcript.
    auto* transcript = new QWidget(page);
    auto* transcriptLayout = flatColumn(transcript, 24);
    transcriptHeading_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                             Palette::secondaryText(), transcript);
    emptyTranscript_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                           Palette::secondaryText(), transcript);
    transcriptLayout->addWidget(transcriptHeading_);
    transcriptLayout->addWidget(emptyTranscript_);
    // Rows carry turnPadding inside for the highlight, so it is taken off the spacing twice to
    // keep 24 between the texts: with a padding of 8 the spacing is 8, and 8 + 8 + 8 = 24. The
    // layout has no parent because addLayout() below adopts it.
    rowsLayout_ = flatColumn(nullptr, 24 - 2 * CallsStyle::turnPadding);
    transcriptLayout->addLayout(rowsLayout_);
    // The "latest" anchor: every scroll to the newest line goes to the end of the column.
    transcriptLayout->addSpacing(1);
    column_->addWidget(transcript);
    column_->addStretch(1);

    scroll_->setWidget(readableWidth(page, MiniDesignPageLayout::reader));
    makeSeeThrough(scroll_);

    auto* jump = new QPushButton(QStringLiteral("Jump to latest"), this);
    jump->setFont(MiniDesignText::font(TextStyle::subheadline));
    jump->setCursor(Qt::PointingHandCursor);
    // A sage pill: a look of its own, so its ink follows the appearance by hand.
    followAppearance(jump, [jump] {
        const QColor ink = Palette::primaryText().current();
        jump->setIcon(SystemSymbol::icon(QStringLiteral("arrow.down"), ink, SystemSymbol::points(14)));
        const QString sheet =
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                           " padding: 12px 18px; }")
                .arg(Palette::sage().name(), ink.name());
        // Setting a style sheet makes Qt restyle the widget even when the text is the same, so an
        // equal one is skipped.
        if (jump->styleSheet() != sheet)
            jump->setStyleSheet(sheet);
    });
    connect(jump, &QPushButton::clicked, this, &ConversationCallContent::jumpToLatest);
    jump_ = jump;
    // Placed in the same cell as the scroll area; refresh() raises it so that it is not covered.
    outer->addWidget(jump_, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
    outer->setRowMinimumHeight(0, 0);
    jump_->setVisible(false);
}

void ConversationCallContent::setContactName(std::optional<QString> name)
{
    // The name feeds the title and the other party's tile, so a new one needs a full refresh and
    // an equal one needs none.
    if (contactName_ == name)
        return;
    contactName_ = std::move(name);
    refresh();
}

// Sets or clears the pulse without redrawing; callers follow it with refresh(). The timer is
// stopped first, so a line that arrives during a pulse gets a full pulse of its own.
void ConversationCallContent::arrivingTurnChanged()
{
    const std::optional<PhoneCallDetail>& call = store_.call();
    arrivalEnd_.stop();
    if (call && call->isActive() && store_.arrivingTurn()) {
        arrival_ = true;
        arrivalEnd_.start();
    } else {
        arrival_ = false;
    }
}

// The one path from state to screen, run for changes of the store and the player, the end of a
// pulse and a new contact name. It can be repeated freely, since the steps write the current state
// and do not add to what is there. With no call in the store the page stays as it was.
void ConversationCallContent::refresh()
{
    const std::optional<PhoneCallDetail>& call = store_.call();
    if (!call)
        return;
    refreshHeader(*call);
    strip_->setState(*call, contactName_, store_.reconnecting(), arrival_);
    const bool hasRecording = call->audioURL().has_value();
    panelCard_->setVisible(hasRecording);
    if (hasRecording)
        refreshPanel(*call);
    // The block is hidden during the call, but its texts are still kept up to date below, so they
    // are ready when the call ends.
    outcome_->setVisible(!call->isActive());
    refreshOutcome(*call);
    // Must come before the next two steps: they use transcript positions as row positions, which
    // holds once there is one row for each line.
    syncRows(*call);
    refreshRowTimes(*call);
    refreshHighlight(*call);
    jump_->setVisible(jumpVisible());
    // isVisible() is false as well while this page itself is hidden, so the raise happens only
    // when the button is really on screen.
    if (jump_->isVisible())
        jump_->raise();
}

void ConversationCallContent::refreshHeader(const PhoneCallDetail& call)
{
    title_->setText(P::title(call, contactName_));
    kind_->setText(P::kindLine(call));
    objective_->setVisible(call.objective.has_value());
    objective_->setText(call.objective.value_or(QString()));
    // The start is stored in a form that may not parse; the line is then hidden instead of showing
    // an empty or wrong date.
    const std::optional<QDateTime> started = PhoneCallStatus::date(call.startedAt);
    started_->setVisible(started.has_value());
    // The string is a template of fields, not a fixed pattern: in Unicode date skeletons `j`
    // stands for the hour in the locale's own 12 or 24 hour style.
    if (started)
        started_->setText(formatDateTemplate(*started, u"MMMdjm", QTimeZone::systemTimeZone()));
    transcriptHeading_->setText(P::transcriptHeading(call));
    emptyTranscript_->setText(P::emptyTranscriptText(call));
    emptyTranscript_->setVisible(call.transcript.empty());
}

void ConversationCallContent::refreshPanel(const PhoneCallDetail& call)
{
    const P::RecordingPanel panel = P::recordingPanel(call, snapshot());
    if (auto* play = dynamic_cast<GlyphButton*>(playButton_))
        play->setGlyph(panel.pauseImage ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    // The label goes to both the accessible name and the tooltip, as in the button's constructor,
    // so the two do not come apart.
    playButton_->setAccessibleName(panel.playLabel);
    playButton_->setToolTip(panel.playLabel);
    backButton_->setEnabled(panel.skipEnabled);
    forwardButton_->setEnabled(panel.skipEnabled);
    // The flag has to cover the range too: a smaller maximum can pull the value down, which emits
    // valueChanged and would seek. Seconds become whole milliseconds, so 83.4567 is set as 83457.
    // The range comes first, or a value above the old maximum would be cut.
    updatingSlider_ = true;
    slider_->setRange(0, int(std::lround(panel.sliderMaximum * 1000)));
    slider_->setValue(int(std::lround(panel.sliderValue * 1000)));
    updatingSlider_ = false;
    slider_->setEnabled(panel.sliderEnabled);
    positionText_->setText(panel.positionText);
    durationText_->setText(panel.durationText);
    speedButton_->setText(panel.speedLabel);
    loadingRow_->setVisible(panel.loadingRow);
    failureButton_->setVisible(panel.failureRow);
}

// Texts are emptied when their part is absent, and the widget is hidden too, so that no gap of
// spacing is left. The checkmark sits in the headline's row and disappears with it.
void ConversationCallContent::refreshOutcome(const PhoneCallDetail& call)
{
    const P::OutcomeBlock block = P::outcomeBlock(call);
    headlineRow_->setVisible(block.headline.has_value());
    headline_->setText(block.headline.value_or(QString()));
    checkmark_->setVisible(block.checkmark);
    failureReason_->setVisible(block.failureReason.has_value());
    failureReason_->setText(block.failureReason.value_or(QString()));
    summary_->setVisible(block.summary.has_value());
    summary_->setText(block.summary.value_or(QString()));
    notice_->setVisible(block.recordingNotice);
    refreshNotice();
}

void ConversationCallContent::refreshNotice()
{
    const std::optional<PhoneCallDetail>& call = store_.call();
    // A wake-up planned for an earlier state of the call must not fire later; it is planned again
    // below if it is still needed.
    noticeFlip_.stop();
    if (!call || call->audioURL())
        return;
    const QDateTime now = clock_.now();
    // Whether a retry function was given is passed in, so the notice can take it into account when
    // it decides on the button.
    const P::RecordingNotice notice = P::recordingNotice(*call, now, bool(retryRecording_));
    noticeText_->setText(notice.text);
    noticeRetry_->setVisible(notice.retry);
    // The notice changes by itself once the processing window closes: wake up then, not every second.
    if (call->isRecordingProcessing(now)) {
        if (const auto completed = PhoneCallStatus::date(call->completedAt)) {
            const qint64 left = now.msecsTo(completed->addSecs(PhoneCallDetail::recordingGraceSeconds));
            // One millisecond is added so the timer fires after the window has closed and not on
            // its edge: 45000 left gives 45001, and a negative rest gives 1. Waits are capped at
            // 600000, ten minutes; a longer one wakes up early, comes back through this method and
            // is planned again.
            noticeFlip_.start(int(std::clamp<qint64>(left + 1, 1, 600000)));
        }
    }
}

// Keeps rows_ in step with the transcript, one row per line in the same order. Existing rows are
// not compared with their lines, so a change to an old line shows up only when the store counts a
// replacement or the transcript gets shorter.
void ConversationCallContent::syncRows(const PhoneCallDetail& call)
{
    // A replaced call is laid out afresh; otherwise only the lines that arrived are added.
    if (renderedReplacements_ != store_.transcriptReplacements()
        || qsizetype(call.transcript.size()) < qsizetype(rows_.size())) {
        // Deleting the row widget takes its labels and button with it and removes it from the
        // layout.
        for (Row& row : rows_)
            delete row.widget;
        rows_.clear();
        // Both values describe the rows just deleted. Left in place, the highlight could point at
        // a new row that was never marked, and the time check could take the new rows for ones
        // already handled.
        highlighted_.reset();
        rowTimeBasis_.reset();
        renderedReplacements_ = store_.transcriptReplacements();
    }
    // With 5 rows and 7 lines, this adds the lines at 5 and 6; with equal counts the loop does
    // nothing.
    const qsizetype before = qsizetype(rows_.size());
    for (qsizetype i = before; i < qsizetype(call.transcript.size()); ++i)
        appendRow(call, i);
    // Follows new lines in a live call unless the user has scrolled away. The first fill is left
    // out by `before > 0`; the constructor does that scroll without animation. The call is queued
    // because the scroll bar's maximum grows only after the layout has taken in the new rows.
    if (qsizetype(rows_.size()) > before && before > 0 && call.isActive() && following_)
        QMetaObject::invokeMethod(
            this, [this] { scrollToLatest(!reduceMotion()); }, Qt::QueuedConnection);
}

// `index` must equal the present number of rows, as syncRows() ensures, since the row is added at
// the end and is later found by that number.
void ConversationCallContent::appendRow(const PhoneCallDetail& call, qsizetype index)
{
    const PhoneCallTurn& turn = call.transcript[size_t(index)];
    Row row;
    // Created without a parent; adding it to rowsLayout_ gives it one.
    auto* widget = new TurnRow;
    auto* layout = paddedColumn(
        widget, {CallsStyle::turnPadding, CallsStyle::turnPadding, CallsStyle::turnPadding, CallsStyle::turnPadding},
        8);
    auto* header = new QHBoxLayout;
    row.label = textLabel(MiniDesignText::font(TextStyle::caption, QFont::DemiBold),
                          turn.isAssistant() ? Palette::success() : Palette::secondaryText(), widget);
    row.label->setWordWrap(false);
    row.label->setText(P::turnLabel(call, turn));
    QFont digits = MiniDesignText::font(TextStyle::caption);
    // A row has both a plain time and a clickable one, and showTime() decides which is seen. That
    // way a time can become playable later without building the row again.
    row.time = textLabel(digits, Palette::tertiaryText(), widget);
    row.time->setWordWrap(false);
    auto* button = new KitTextButton(QString(), digits, 0, 0, widget);
    button->setInk(Palette::secondaryText());
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        const std::optional<PhoneCallDetail>& current = store_.call();
        // The button remembers a position, not the line itself, and the store may have changed
        // since the row was built. The position is therefore checked again on each click.
        if (!current || index >= qsizetype(current->transcript.size()))
            return;
        if (const auto seconds = current->seconds(current->transcript[size_t(index)]))
            playRecording(*seconds);
    });
    row.timeButton = button;
    header->addWidget(row.label);
    header->addStretch(1);
    header->addWidget(row.time);
    header->addWidget(row.timeButton);
    layout->addLayout(header);
    row.content = textLabel(MiniDesignText::font(TextStyle::body), Palette::primaryText(), widget, true);
    row.content->setText(turn.content);
    layout->addWidget(row.content);
    row.widget = widget;
    rowsLayout_->addWidget(widget);
    rows_.push_back(row);
    // The new row's time follows the current player.
    showTime(rows_.back(), P::turnTime(call, turn, snapshot()));
}

// Both widgets get the text, but at most one is shown. If the kind is neither of the two, both are
// hidden and the row has no time.
void ConversationCallContent::showTime(Row& row, const P::TurnTime& time)
{
    row.time->setVisible(time.kind == P::TurnTime::Kind::text);
    row.time->setText(time.text);
    row.timeButton->setVisible(time.kind == P::TurnTime::Kind::button);
    row.timeButton->setText(time.text);
    row.timeButton->setAccessibleName(QStringLiteral("Play recording from ") + time.text);
}

void ConversationCallContent::refreshRowTimes(const PhoneCallDetail& call)
{
    // Whether a time plays the recording depends on the player only through these two.
    const CallPlaybackSnapshot now = snapshot();
    const QPair<bool, double> basis(P::isPlaybackForCall(call, now), now.duration);
    // The player also signals while its position moves, and that leaves the pair unchanged, so the
    // pass over the rows is skipped. After a replaced transcript the basis is empty and equals no
    // pair, so the pass runs.
    if (rowTimeBasis_ == basis)
        return;
    rowTimeBasis_ = basis;
    for (qsizetype i = 0; i < qsizetype(rows_.size()); ++i)
        showTime(rows_[size_t(i)], P::turnTime(call, call.transcript[size_t(i)], now));
}

void ConversationCallContent::refreshHighlight(const PhoneCallDetail& call)
{
    const std::optional<qsizetype> next = P::highlightedTurn(call, snapshot(), arrival_, store_.arrivingTurn());
    if (next == highlighted_)
        return;
    // Reads highlighted_ at the moment it is called, which lets the same code clear the old row
    // before the assignment and mark the new one after it. No highlight, or a position beyond the
    // rows, does nothing.
    const auto highlight = [this](bool on) {
        if (!highlighted_ || *highlighted_ >= qsizetype(rows_.size()))
            return;
        if (auto* row = dynamic_cast<TurnRow*>(rows_[size_t(*highlighted_)].widget))
            row->setHighlighted(on);
    };
    highlight(false);
    highlighted_ = next;
    highlight(true);
}

bool ConversationCallContent::jumpVisible() const
{
    // Offered only in a live call: a finished one gets no new lines to catch up with.
    return store_.call() && store_.call()->isActive() && !following_;
}

void ConversationCallContent::userScrolled()
{
    if (!following_)
        return;
    // From here on new lines no longer move the page, so the user can read older ones in peace.
    // jumpToLatest() sets the flag again.
    following_ = false;
    jump_->setVisible(jumpVisible());
}

void ConversationCallContent::jumpToLatest()
{
    following_ = true;
    // Hidden at once, without waiting for the next refresh().
    jump_->setVisible(false);
    scrollToLatest(!reduceMotion());
}

void ConversationCallContent::scrollToLatest(bool animated)
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (!animated) {
        // The direct way serves reduced motion and the first showing of a live call.
        bar->setValue(bar->maximum());
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // No start value is set, so the animation begins wherever the bar is now. The end is the
    // maximum at this moment; lines added later bring a scroll of their own.
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- the recording ----

void ConversationCallContent::playRecording(double seconds)
{
    // Without a session or a call nothing happens and the player is left as it is.
    const std::optional<QString> session = token();
    if (!session || !store_.call())
        return;
    // The order matters: the player must have this call's recording before it can seek in it, and
    // seeking before play() starts the sound at the chosen line.
    playback_.prepare(*store_.call(), *session);
    playback_.seek(seconds);
    playback_.play();
}

void ConversationCallContent::togglePlayback()
{
    const std::optional<QString> session = token();
    if (!session || !store_.call())
        return;
    playback_.prepare(*store_.call(), *session);
    // Asked after prepare(), so the choice between pause and play rests on the player's state for
    // this call, not on what it was doing before.
    if (playback_.playing())
        playback_.pause();
    else
        playback_.play();
}

void ConversationCallContent::retryPlayback()
{
    // Stopped first, so that togglePlayback() takes its play branch and prepares the recording
    // again. Without a session the player simply stays stopped.
    playback_.stop(true);
    togglePlayback();
}

// ---- for tests ----

QString ConversationCallContent::rowLabel(qsizetype index) const
{
    // at() throws for a position outside the rows; a negative one becomes a huge size_t and throws
    // as well.
    return rows_.at(size_t(index)).label->text();
}

QPair<QString, bool> ConversationCallContent::rowTime(qsizetype index) const
{
    const Row& row = rows_.at(size_t(index));
    // isHidden() tells whether the widget itself was hidden, whereas isVisible() would also be
    // false while the window is not on screen. The answers here therefore hold for a page that was
    // never shown. The flag in the result is true when the time is a button.
    if (!row.time->isHidden())
        return {row.time->text(), false};
    if (!row.timeButton->isHidden())
        return {row.timeButton->text(), true};
    return {QString(), false};
}

QAbstractButton* ConversationCallContent::rowTimeButton(qsizetype index) const
{
    return rows_.at(size_t(index)).timeButton;
}

bool ConversationCallContent::showsRecordingPanel() const
{
    return !panelCard_->isHidden();
}

P::RecordingPanel ConversationCallContent::panel() const
{
    // With no call the result is a default panel, not an error.
    return store_.call() ? P::recordingPanel(*store_.call(), snapshot()) : P::RecordingPanel{};
}

QStringList ConversationCallContent::outcomeTexts() const
{
    QStringList texts;
    if (outcome_->isHidden())
        return texts;
    // The headline is hidden through its row and not by itself, so the row has to be checked as
    // well; the other two labels are hidden directly.
    for (const QLabel* label : {headline_, failureReason_, summary_})
        if (!label->isHidden() && !(label == headline_ && headlineRow_->isHidden()))
            texts << label->text();
    return texts;
}

QString ConversationCallContent::noticeText() const
{
    // The notice lies inside the outcome block, and isHidden() does not look at parents, so both
    // are asked.
    return notice_->isHidden() || outcome_->isHidden() ? QString() : noticeText_->text();
}

} // namespace tessary
