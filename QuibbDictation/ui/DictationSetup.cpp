#include "QuibbDictation/ui/DictationSetup.h"

#include <QEvent>

#include "QuibbDictation/ui/QuilletLogo.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "TessaryCore/dictation/DictationTrigger.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

SetupFocusRestoration::SetupFocusRestoration(QWidget* window) : m_window(window)
{
    if (window)
        window->installEventFilter(this);
}

bool SetupFocusRestoration::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        m_closed = true;
    return false;
}

bool SetupFocusRestoration::restore()
{
    if (m_closed || !m_window || !m_window->isVisible())
        return false;
    m_window->raise();
    m_window->activateWindow();
    return true;
}

namespace {

const QColor tint = QColor::fromRgbF(0.09f, 0.31f, 0.24f);

DictationTrigger storedTrigger(QSettings* defaults)
{
    const QString raw = defaults ? defaults->value(QStringLiteral("trigger")).toString() : QString();
    return DictationTrigger::fromRawValue(raw).value_or(DictationTrigger::globe);
}

} // namespace

DictationSetup::DictationSetup(RecordingPresentation* model, QSettings* defaults, int firstStep, Callbacks callbacks,
                               QWidget* parent)
    : QWidget(parent), m_model(model), m_defaults(defaults), m_callbacks(std::move(callbacks)), m_step(firstStep)
{
    setFixedWidth(480);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, tint);
    tinted.setColor(QPalette::Button, tint);
    setPalette(tinted);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(30, 30, 30, 30);
    m_layout->setSpacing(20);

    m_poll.setInterval(800);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            m_callbacks.refresh();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_callbacks.refresh();
    });
    m_demo.setSingleShot(true);
    m_demo.setInterval(1500);
    connect(&m_demo, &QTimer::timeout, this, [this] { sync(); });
    connect(model, &RecordingPresentation::changed, this, &DictationSetup::sync);
    build();
}

DictationSetup* DictationSetup::install(QWidget* window, RecordingPresentation* model, QSettings* defaults,
                                        int firstStep, Callbacks callbacks)
{
    for (QObject* child : window->children())
        if (auto* old = qobject_cast<DictationSetup*>(child))
            delete old;
    delete window->layout();
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* setup = new DictationSetup(model, defaults, firstStep, std::move(callbacks), window);
    layout->addWidget(setup, 0, Qt::AlignTop | Qt::AlignLeft);
    return setup;
}

void DictationSetup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_callbacks.refresh();
    m_poll.start();
}

void DictationSetup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll.stop();
    m_demo.stop();
}

void DictationSetup::setStep(int step)
{
    m_step = std::max(0, step);
    build();
}

QString DictationSetup::triggerTitle() const
{
    return storedTrigger(m_defaults).title();
}

QLabel* DictationSetup::text(const QString& value, int pixelSize, bool secondary)
{
    auto* label = new QLabel(m_page);
    label->setWordWrap(true);
    if (pixelSize > 0 || secondary) {
        QFont font = label->font();
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        label->setFont(font);
    }
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    setShownText(label, value);
    return label;
}

void DictationSetup::setShownText(QLabel* label, const QString& value)
{
    // The globe key's sign is drawn, not taken from a font that may lack it; the label still reads
    // as the plain text.
    static const QString globe = QStringLiteral("🌐");
    if (!value.contains(globe)) {
        label->setTextFormat(Qt::PlainText);
        label->setText(value);
        return;
    }
    label->setAccessibleName(value);
    const int side = QFontMetrics(label->font()).height();
    const qreal ratio = label->devicePixelRatioF();
    QPixmap drawn =
        SystemSymbol::icon(QStringLiteral("globe"), label->palette().color(label->foregroundRole()), side / 1.15)
            .pixmap(QSize(side, side), ratio);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    drawn.toImage().save(&buffer, "PNG");
    const QString image = QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\" "
                                         "style=\"vertical-align: middle\">")
                              .arg(QString::fromLatin1(png.toBase64()))
                              .arg(side);
    QStringList parts = value.split(globe);
    for (QString& part : parts)
        part = part.toHtmlEscaped();
    label->setTextFormat(Qt::RichText);
    label->setText(parts.join(image));
}

QWidget* DictationSetup::permissionRow(const QString& title, const QString& detail, QPushButton*& button,
                                       QLabel*& allowed)
{
    auto* row = new QWidget(m_page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(text(title));
    column->addWidget(text(detail, 11, true));
    layout->addLayout(column);
    layout->addStretch();
    allowed = text(QStringLiteral("✓ Allowed"));
    allowed->setStyleSheet(QStringLiteral("color: rgb(23,79,61);"));
    layout->addWidget(allowed);
    button =
        new QPushButton(title == u"Accessibility" ? QStringLiteral("Open Settings…") : QStringLiteral("Allow…"), row);
    button->setDefault(true);
    layout->addWidget(button);
    return row;
}

QWidget* DictationSetup::footer(const QString& back, const QString& next, QPushButton*& nextButton,
                                std::function<void()> action)
{
    auto* row = new QWidget(m_page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 0);
    auto* backButton = new QPushButton(back, row);
    backButton->setFlat(true);
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (m_step > 0)
            setStep(m_step - 1);
        else if (QWidget* w = window())
            w->close();
    });
    layout->addWidget(backButton);
    layout->addStretch();
    nextButton = new QPushButton(next, row);
    nextButton->setDefault(true);
    connect(nextButton, &QPushButton::clicked, this, std::move(action));
    layout->addWidget(nextButton);
    return row;
}

void DictationSetup::build()
{
    m_demo.stop();
    delete m_page;
    m_page = new QWidget(this);
    m_next = m_micButton = m_axButton = m_enableButton = nullptr;
    m_micAllowed = m_axAllowed = m_readiness = m_message = m_demoStatus = m_demoText = nullptr;
    m_login = nullptr;
    m_picker = nullptr;
    m_pickerBox = nullptr;
    auto* page = flatColumn(m_page, 20);
    m_layout->addWidget(m_page);

    // Header: logo, name, and where in the three steps we are.
    auto* header = new QHBoxLayout;
    auto* logo = new QLabel(m_page);
    logo->setPixmap(QuilletLogo::artwork(40));
    logo->setFixedSize(40, 40);
    logo->setScaledContents(true);
    header->addWidget(logo);
    auto* name = text(QStringLiteral("Dictation"), 20);
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    header->addWidget(name);
    header->addStretch();
    auto* bars = new QWidget(m_page);
    auto* barsLayout = flatRow(bars, 5);
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QFrame(bars);
        bar->setFixedSize(20, 3);
        bar->setStyleSheet(i == std::min(m_step, 2)
                               ? QStringLiteral("background: rgb(23,79,61); border-radius: 1px;")
                               : QStringLiteral("background: rgba(128,128,128,0.2); border-radius: 1px;"));
        barsLayout->addWidget(bar);
    }
    bars->setAccessibleName(QStringLiteral("Setup step %1 of 3").arg(std::min(m_step, 2) + 1));
    header->addWidget(bars);
    page->addLayout(header);

    const auto title = [&](const QString& value) {
        auto* label = text(value, 28);
        QFont font = label->font();
        font.setWeight(QFont::Medium);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
        label->setFont(font);
        page->addWidget(label);
    };

    if (m_step == 0) {
        title(QStringLiteral("Your voice. Anywhere."));
        page->addWidget(
            text(QStringLiteral("Hold a key, say it, release. Quibb types into the app you’re using."), 0, true));
        auto* card = new QFrame(m_page);
        card->setStyleSheet(QStringLiteral("QFrame { background: rgba(128,128,128,0.12); border-radius: 12px; }"));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(20, 20, 20, 20);
        cardLayout->setSpacing(18);
        auto* top = new QHBoxLayout;
        top->addWidget(text(QStringLiteral("Message draft"), 11, true));
        top->addStretch();
        m_demoStatus = text(QString(), 11, true);
        m_demoStatus->setWordWrap(false);
        top->addWidget(m_demoStatus);
        cardLayout->addLayout(top);
        m_demoText = text(QString(), 20);
        m_demoText->setMinimumHeight(48);
        cardLayout->addWidget(m_demoText);
        page->addWidget(card);
        auto* watch = new QPushButton(QStringLiteral("▶ Watch how it works"), m_page);
        watch->setFlat(true);
        connect(watch, &QPushButton::clicked, this, [this] {
            m_demo.start(); // a second press keeps the demonstration for 1.5 s after it
            sync();
        });
        page->addWidget(watch, 0, Qt::AlignLeft);
        page->addWidget(text(QStringLiteral("Hold Fn / 🌐 to talk. Release to insert. Add Space for hands-free. Text is "
                                            "inserted, never sent."),
                             13, true));
        page->addWidget(footer(QStringLiteral("Not now"), QStringLiteral("Set Up Dictation"), m_next, [this] {
            if (m_defaults)
                m_defaults->setValue(QStringLiteral("dictationSetupStarted"), true);
            setStep(1);
        }));
    } else if (m_step == 1) {
        title(QStringLiteral("A little permission.\nA lot less typing."));
        page->addWidget(text(QStringLiteral("Two permissions let Quibb hear your voice and put your words where you’re "
                                            "typing."),
                             0, true));
        page->addWidget(permissionRow(QStringLiteral("Microphone"), QStringLiteral("Hear you while you dictate."),
                                      m_micButton, m_micAllowed));
        auto* divider = new QFrame(m_page);
        divider->setFrameShape(QFrame::HLine);
        page->addWidget(divider);
        page->addWidget(permissionRow(QStringLiteral("Accessibility"),
                                      QStringLiteral("Use your shortcut and insert text."), m_axButton, m_axAllowed));
        connect(m_micButton, &QPushButton::clicked, this, [this] { m_callbacks.requestMicrophone(); });
        connect(m_axButton, &QPushButton::clicked, this, [this] { m_callbacks.requestAccessibility(); });
        page->addWidget(text(QStringLiteral("In System Settings, turn on Quibb. This screen updates automatically when "
                                            "you return."),
                             13, true));
        page->addWidget(text(QStringLiteral("Audio uses Quibb’s cloud transcription service. Dictations stay out of "
                                            "chat; the service stores transcription job results."),
                             11, true));
        page->addWidget(footer(QStringLiteral("Back"), QStringLiteral("Try it"), m_next, [this] {
            m_callbacks.enable(true);
            setStep(2);
        }));
    } else {
        title(QStringLiteral("Ready when you are."));
        page->addWidget(
            text(QStringLiteral("Hold ") + triggerTitle()
                     + QStringLiteral(", say something, then release. Watch the Quibb icon in your menu bar."),
                 0, true));
        auto* shortcutRow = new QHBoxLayout;
        shortcutRow->addWidget(text(QStringLiteral("Keyboard shortcut")));
        shortcutRow->addStretch();
        auto* cap = text(triggerTitle());
        cap->setWordWrap(false);
        cap->setStyleSheet(QStringLiteral("QLabel { background: rgba(128,128,128,0.18); border-radius: 7px; "
                                          "padding: 6px 10px; font-family: monospace; }"));
        shortcutRow->addWidget(cap);
        auto* change = new QPushButton(QStringLiteral("Change Shortcut…"), m_page);
        change->setFlat(true);
        shortcutRow->addWidget(change);
        page->addLayout(shortcutRow);

        m_pickerBox = new QWidget(m_page);
        auto* pickerLayout = new QVBoxLayout(m_pickerBox);
        pickerLayout->setContentsMargins(0, 0, 0, 0);
        auto* pickerRow = new QHBoxLayout;
        pickerRow->addWidget(new QLabel(QStringLiteral("Hold to talk"), m_pickerBox));
        m_picker = new QComboBox(m_pickerBox);
        for (const DictationTrigger trigger : DictationTrigger::allCases())
            m_picker->addItem(trigger.title(), trigger.id());
        m_picker->setCurrentIndex(m_picker->findData(storedTrigger(m_defaults).id()));
        pickerRow->addWidget(m_picker);
        pickerLayout->addLayout(pickerRow);
        pickerLayout->addWidget(
            text(QStringLiteral("Choose a key that isn’t used by Desktop Dictation or another voice "
                                "app. Control + Option may conflict with the Desktop screen reader."),
                 11, true));
        m_pickerBox->hide();
        page->addWidget(m_pickerBox);
        connect(change, &QPushButton::clicked, this, [this] { m_pickerBox->setVisible(!m_pickerBox->isVisible()); });
        connect(m_picker, &QComboBox::currentIndexChanged, this, [this] {
            const QString chosen = m_picker->currentData().toString();
            if (chosen == storedTrigger(m_defaults).id())
                return;
            if (m_defaults)
                m_defaults->setValue(QStringLiteral("trigger"), chosen);
            m_callbacks.shortcutChanged();
            // The texts name the new key; the page is rebuilt once the picker's signal is over.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    setStep(m_step);
                    m_pickerBox->show();
                },
                Qt::QueuedConnection);
        });

        auto* practice = new QPlainTextEdit(m_page);
        practice->setFixedHeight(100);
        QFont practiceFont = practice->font();
        practiceFont.setPixelSize(15);
        practice->setFont(practiceFont);
        practice->setAccessibleName(
            QStringLiteral("Dictation practice. Click here, hold your shortcut, speak, and release."));
        practice->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128,128,128,0.35); "
                                               "border-radius: 10px; padding: 14px; }"));
        page->addWidget(practice);
        m_callbacks.practice(practice);

        m_readiness = text(QString(), 13, true);
        page->addWidget(m_readiness);
        m_enableButton = new QPushButton(m_page);
        connect(m_enableButton, &QPushButton::clicked, this, [this] {
            if (m_model->microphone() && m_model->accessibility())
                m_callbacks.enable(true);
            else
                setStep(1);
        });
        page->addWidget(m_enableButton, 0, Qt::AlignLeft);
        m_login = new QCheckBox(QStringLiteral("Start Quibb at login"), m_page);
        connect(m_login, &QCheckBox::clicked, this, [this](bool on) {
            m_login->setChecked(m_model->launchAtLogin()); // follows the application's answer
            m_callbacks.login(on);
        });
        page->addWidget(m_login);
        page->addWidget(text(QStringLiteral("Closing chat keeps dictation available. Quit Quibb to stop it. Copy Last "
                                            "Dictation stays available for 10 minutes."),
                             11, true));
        m_message = text(QString(), 13, true);
        page->addWidget(m_message);
        page->addWidget(footer(QStringLiteral("Permissions"), QStringLiteral("Done"), m_next, [this] {
            if (m_defaults)
                m_defaults->setValue(QStringLiteral("dictationSetupComplete"), true);
            m_callbacks.completed();
        }));
    }
    page->addStretch();
    sync();
}

void DictationSetup::sync()
{
    const bool mic = m_model->microphone();
    const bool ax = m_model->accessibility();
    if (m_demoStatus) {
        const bool demo = m_demo.isActive();
        m_demoStatus->setText(demo ? QStringLiteral("Holding Fn · Recording") : QStringLiteral("Ready when you are"));
        m_demoText->setText(demo ? QStringLiteral("Say something naturally…")
                                 : QStringLiteral("Let’s catch up tomorrow."));
    }
    if (m_micButton) {
        m_micButton->setVisible(!mic);
        m_micAllowed->setVisible(mic);
        m_axButton->setVisible(!ax);
        m_axAllowed->setVisible(ax);
        m_next->setEnabled(mic && ax);
    }
    if (m_readiness) {
        // Everything allowed and on, and still no shortcut: the desktop offers no way to watch the key.
        m_readiness->setText(m_model->shortcutReady() && mic
                                 ? QStringLiteral("Shortcut is ready. Click the field above and try it.")
                             : mic && ax && m_model->enabled()
                                 ? QStringLiteral("Shortcut unavailable")
                                 : QStringLiteral("Finish permission setup or enable dictation to try your shortcut."));
        if (mic && ax && m_model->enabled()) {
            m_enableButton->hide();
        } else {
            m_enableButton->setText(mic && ax ? QStringLiteral("Enable dictation")
                                              : QStringLiteral("Finish permission setup"));
            m_enableButton->show();
        }
        m_login->setChecked(m_model->launchAtLogin());
        const bool showMessage =
            !m_model->message().isEmpty() && m_model->phase() == RecordingPresentation::Phase::idle;
        m_message->setText(m_model->message());
        m_message->setVisible(showMessage);
        m_next->setEnabled(m_model->enabled() && m_model->shortcutReady() && mic);
    }
}

QStringList DictationSetup::texts() const
{
    QStringList out;
    for (const QLabel* label : m_page->findChildren<QLabel*>()) {
        const QString shown = label->textFormat() == Qt::RichText ? label->accessibleName() : label->text();
        if (label->isVisibleTo(this) && !shown.isEmpty())
            out << shown;
    }
    return out;
}

QPushButton* DictationSetup::button(const QString& label) const
{
    for (QPushButton* b : m_page->findChildren<QPushButton*>())
        if (b->text() == label && b->isVisibleTo(this))
            return b;
    return nullptr;
}

} // namespace tessary
