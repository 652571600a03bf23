#include "QuibbDictation/ui/RecordingPanel.h"

#include "QuibbDictation/ui/QuilletLogo.h"
#include "Tessary/ui/style/Theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

using Phase = RecordingPresentation::Phase;

const QColor fill(24, 47, 58);
const QColor stroke(184, 214, 163);
const QColor barColour(221, 244, 229);

// The capsule behind the pill's row.
class PillBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        QColor body = fill;
        body.setAlphaF(0.97f);
        painter.fillPath(path, body);
        QColor edge = stroke;
        edge.setAlphaF(0.35f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(path);
    }
};

// An indeterminate spinner that animates only while it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(2, 2, 12, 12), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

QToolButton* iconButton(const QString& glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(22, 26);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 13px; }"));
    return button;
}

} // namespace

PillWaveform::PillWaveform(const RecordingPresentation* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_shown(model->levels()), m_target(m_shown)
{
    setFixedSize(168, 28);
    setAccessibleName(QStringLiteral("Recording"));
    m_ease.setDuration(90);
    m_ease.setEasingCurve(QEasingCurve::OutQuad);
    m_ease.setStartValue(0.0);
    m_ease.setEndValue(1.0);
    connect(&m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (size_t i = 0; i < m_shown.size(); ++i)
            m_shown[i] = m_from[i] + (m_target[i] - m_from[i]) * t;
        update();
    });
}

double PillWaveform::barHeight(double level)
{
    return std::clamp(level, 0.0, 1.0) * 22 + 3;
}

void PillWaveform::follow()
{
    const auto& levels = m_model->levels();
    if (levels == m_target)
        return;
    m_target = levels;
    // Off screen, or with reduced motion, the bars jump: no animation runs.
    if (Theme::traits().reduceMotion || !isVisible()) {
        m_ease.stop();
        m_shown = m_target;
        update();
        return;
    }
    // Each bar eases from where it is drawn now; a new bar grows from silence.
    m_from = m_shown;
    m_from.resize(m_target.size(), 0.0);
    m_shown = m_from;
    m_ease.stop();
    m_ease.start();
}

void PillWaveform::hideEvent(QHideEvent*)
{
    m_ease.stop();
    m_shown = m_target;
}

void PillWaveform::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColour);
    const double total = static_cast<double>(m_shown.size()) * 6 - 3;
    double x = (width() - total) / 2;
    for (const double level : m_shown) {
        const double h = barHeight(level);
        painter.drawRoundedRect(QRectF(x, (height() - h) / 2, 3, h), 1.5, 1.5);
        x += 6;
    }
}

QString pillElapsedText(double seconds)
{
    const qint64 whole = seconds > 0 && std::isfinite(seconds) ? static_cast<qint64>(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QPoint pillOrigin(const QRect& available, const QSize& panel)
{
    return {available.x() + available.width() / 2 - panel.width() / 2,
            available.y() + available.height() - 16 - panel.height()};
}

bool RecordingPanel::placedByCompositor()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

RecordingPanel::RecordingPanel(RecordingPresentation* model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_model(model)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    setWindowTitle(QStringLiteral("Quibb Dictation"));

    // Dark inside the pill whatever the desktop's scheme.
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    setPalette(dark);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    m_pill = new PillBody(this);
    m_pill->setFixedHeight(56);
    outer->addWidget(m_pill, 0, Qt::AlignCenter);

    auto* row = new QHBoxLayout(m_pill);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto* logo = new QLabel(m_pill);
    logo->setPixmap(QuilletLogo::artwork(28));
    logo->setFixedSize(28, 28);
    logo->setScaledContents(true);
    logo->setAccessibleName(QStringLiteral("Quibb Dictation"));
    row->addWidget(logo);

    m_waveform = new PillWaveform(model, m_pill);
    row->addWidget(m_waveform);
    m_spinner = new Spinner(m_pill);
    row->addWidget(m_spinner);
    m_time = new QLabel(m_pill);
    m_time->setStyleSheet(QStringLiteral("color: rgb(170,170,170);"));
    m_time->setFont(QFont(QStringLiteral("monospace"), 11));
    row->addWidget(m_time);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(m_pill);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_subtitle = new QLabel(m_pill);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setStyleSheet(QStringLiteral("color: rgb(170,170,170); font-size: 11px;"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);

    m_stop = iconButton(QStringLiteral("■"), m_pill);
    m_stop->setAccessibleName(QStringLiteral("Stop recording"));
    m_stop->setToolTip(QStringLiteral("Stop recording"));
    row->addWidget(m_stop);
    m_action = new QPushButton(m_pill);
    m_action->setFlat(true);
    m_action->setFocusPolicy(Qt::NoFocus);
    m_action->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-weight: 600; }"));
    row->addWidget(m_action);
    m_close = iconButton(QStringLiteral("✕"), m_pill);
    row->addWidget(m_close);

    connect(m_stop, &QToolButton::clicked, this, [this] { m_model->stop(); });
    connect(m_close, &QToolButton::clicked, this, [this] {
        const Phase phase = m_model->phase();
        if (phase == Phase::recording || phase == Phase::transcribing)
            m_model->cancel();
        else
            m_model->dismiss();
    });
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_model->phase() == Phase::ready)
            m_model->copy();
        else
            m_model->retry();
    });
    connect(model, &RecordingPresentation::changed, this, &RecordingPanel::sync);
    sync();
}

void RecordingPanel::sync()
{
    const Phase phase = m_model->phase();
    const bool recording = phase == Phase::recording;
    const bool wrapping = phase == Phase::ready || phase == Phase::error;
    m_waveform->setVisible(recording);
    m_time->setVisible(recording);
    m_time->setText(pillElapsedText(m_model->seconds()));
    m_spinner->setVisible(phase == Phase::transcribing);
    m_stop->setVisible(recording && m_model->handsFree());

    QString title;
    QString subtitle;
    QString action;
    switch (phase) {
    case Phase::idle:
    case Phase::recording: break;
    case Phase::transcribing: title = QStringLiteral("Transcribing…"); break;
    case Phase::ready:
        title = QStringLiteral("Couldn’t insert your words");
        subtitle = QStringLiteral("Copy, then paste where you want to type.");
        action = QStringLiteral("Copy");
        break;
    case Phase::error:
        if (m_model->canRetryRecording()) {
            title = QStringLiteral("Couldn’t transcribe");
            subtitle = m_model->message();
            action = QStringLiteral("Try Again");
        } else {
            title = m_model->message();
        }
        break;
    case Phase::copied: title = QStringLiteral("Copied · Paste with Ctrl+V"); break;
    }
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_title->setWordWrap(wrapping);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_subtitle->setWordWrap(wrapping);
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
    const bool cancels = recording || phase == Phase::transcribing;
    m_close->setAccessibleName(cancels ? QStringLiteral("Cancel dictation") : QStringLiteral("Dismiss"));
    m_close->setToolTip(m_close->accessibleName());
    m_pill->setMaximumWidth(wrapping ? 420 : QWIDGETSIZE_MAX);
    m_pill->adjustSize();
    m_waveform->follow();
}

void RecordingPanel::refresh(const RecordingPresentation& model)
{
    if (model.phase() == Phase::idle) {
        hide();
        return;
    }
    if (isVisible())
        return;
    // Wayland lets no program place its windows or read the pointer: the compositor puts the pill
    // where it puts a small window of its own that takes no focus.
    if (!placedByCompositor()) {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(pillOrigin(screen->availableGeometry(), size()));
    }
    show();
}

QString RecordingPanel::titleText() const
{
    return m_title->isVisibleTo(this) ? m_title->text() : QString();
}

QString RecordingPanel::subtitleText() const
{
    return m_subtitle->isVisibleTo(this) ? m_subtitle->text() : QString();
}

QStringList RecordingPanel::buttonLabels() const
{
    QStringList labels;
    if (m_stop->isVisibleTo(this))
        labels << m_stop->accessibleName();
    if (m_action->isVisibleTo(this))
        labels << m_action->text();
    labels << m_close->accessibleName();
    return labels;
}

} // namespace tessary
