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

SetupFocusRestoration::SetupFocusRestoration(QWidget* window) : window_(window)
{
    if (window)
        window->installEventFilter(this);
}

bool SetupFocusRestoration::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close)
        closed_ = true;
    return false;
}

bool SetupFocusRestoration::restore()
{
    if (closed_ || !window_ || !window_->isVisible())
        return false;
    window_->raise();
    window_->activateWindow();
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
    : QWidget(parent), model_(model), defaults_(defaults), callbacks_(std::move(callbacks)), step_(firstStep)
{
    setFixedWidth(480);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, tint);
    tinted.setColor(QPalette::Button, tint);
    setPalette(tinted);
    layout_ = paddedColumn(this, {30, 30, 30, 30}, 20);

    poll_.setInterval(800);
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            callbacks_.refresh();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            callbacks_.refresh();
    });
    demo_.setSingleShot(true);
    demo_.setInterval(1500);
    connect(&demo_, &QTimer::timeout, this, [this] { sync(); });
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
    callbacks_.refresh();
    poll_.start();
}

void DictationSetup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    poll_.stop();
    demo_.stop();
}

void DictationSetup::setStep(int step)
{
    step_ = std::max(0, step);
    build();
}

QString DictationSetup::triggerTitle() const
{
    return storedTrigger(defaults_).title();
}

QLabel* DictationSetup::text(const QString& value, int pixelSize, bool secondary)
{
    auto* label = new QLabel(page_);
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
    auto* row = new QWidget(page_);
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
    auto* row = new QWidget(page_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 0);
    auto* backButton = new QPushButton(back, row);
    backButton->setFlat(true);
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (step_ > 0)
            setStep(step_ - 1);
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
    demo_.stop();
    delete page_;
    page_ = new QWidget(this);
    next_ = micButton_ = axButton_ = enableButton_ = nullptr;
    micAllowed_ = axAllowed_ = readiness_ = message_ = demoStatus_ = demoText_ = nullptr;
    login_ = nullptr;
    picker_ = nullptr;
    pickerBox_ = nullptr;
    auto* page = flatColumn(page_, 20);
    layout_->addWidget(page_);

    // Header: logo, name, and where in the three steps we are.
    auto* header = new QHBoxLayout;
    auto* logo = new QLabel(page_);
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
    auto* bars = new QWidget(page_);
    auto* barsLayout = flatRow(bars, 5);
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QFrame(bars);
        bar->setFixedSize(20, 3);
        bar->setStyleSheet(i == std::min(step_, 2)
                               ? QStringLiteral("background: rgb(23,79,61); border-radius: 1px;")
                               : QStringLiteral("background: rgba(128,128,128,0.2); border-radius: 1px;"));
        barsLayout->addWidget(bar);
    }
    bars->setAccessibleName(QStringLiteral("Setup step %1 of 3").arg(std::min(step_, 2) + 1));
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

    if (step_ == 0) {
        title(QStringLiteral("Your voice. Anywhere."));
        page->addWidget(
            text(QStringLiteral("Hold a key, say it, release. Quibb types into the app you’re using."), 0, true));
        auto* card = new QFrame(page_);
        card->setStyleSheet(QStringLiteral("QFrame { background: rgba(128,128,128,0.12); border-radius: 12px; }"));
        auto* cardLayout = paddedColumn(card, {20, 20, 20, 20}, 18);
        auto* top = new QHBoxLayout;
        top->addWidget(text(QStringLiteral("Message draft"), 11, true));
        top->addStretch();
        demoStatus_ = text(QString(), 11, true);
        demoStatus_->setWordWrap(false);
        top->addWidget(demoStatus_);
        cardLayout->addLayout(top);
        demoText_ = text(QString(), 20);
        demoText_->setMinimumHeight(48);
        cardLayout->addWidget(demoText_);
        page->addWidget(card);
        auto* watch = new QPushButton(QStringLiteral("▶ Watch how it works"), page_);
        watch->setFlat(true);
        connect(watch, &QPushButton::clicked, this, [this] {
            demo_.start(); // a second press keeps the demonstration for 1.5 s after it
            sync();
        });
        page->addWidget(watch, 0, Qt::AlignLeft);
        page->addWidget(text(QStringLiteral("Hold Fn / 🌐 to talk. Release to insert. Add Space for hands-free. Text is "
                                            "inserted, never sent."),
                             13, true));
        page->addWidget(footer(QStringLiteral("Not now"), QStringLiteral("Set Up Dictation"), next_, [this] {
            if (defaults_)
                defaults_->setValue(QStringLiteral("dictationSetupStarted"), true);
            setStep(1);
        }));
    } else if (step_ == 1) {
        title(QStringLiteral("A little permission.\nA lot less typing."));
        page->addWidget(text(QStringLiteral("Two permissions let Quibb hear your voice and put your words where you’re "
                                            "typing."),
                             0, true));
        page->addWidget(permissionRow(QStringLiteral("Microphone"), QStringLiteral("Hear you while you dictate."),
                                      micButton_, micAllowed_));
        auto* divider = new QFrame(page_);
        divider->setFrameShape(QFrame::HLine);
        page->addWidget(divider);
        page->addWidget(permissionRow(QStringLiteral("Accessibility"),
                                      QStringLiteral("Use your shortcut and insert text."), axButton_, axAllowed_));
        connect(micButton_, &QPushButton::clicked, this, [this] { callbacks_.requestMicrophone(); });
        connect(axButton_, &QPushButton::clicked, this, [this] { callbacks_.requestAccessibility(); });
        page->addWidget(text(QStringLiteral("In System Settings, turn on Quibb. This screen updates automatically when "
                                            "you return."),
                             13, true));
        page->addWidget(text(QStringLiteral("Audio uses Quibb’s cloud transcription service. Dictations stay out of "
                                            "chat; the service stores transcription job results."),
                             11, true));
        page->addWidget(footer(QStringLiteral("Back"), QStringLiteral("Try it"), next_, [this] {
            callbacks_.enable(true);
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
        auto* change = new QPushButton(QStringLiteral("Change Shortcut…"), page_);
        change->setFlat(true);
        shortcutRow->addWidget(change);
        page->addLayout(shortcutRow);

        pickerBox_ = new QWidget(page_);
        auto* pickerLayout = new QVBoxLayout(pickerBox_);
        pickerLayout->setContentsMargins(0, 0, 0, 0);
        auto* pickerRow = new QHBoxLayout;
        pickerRow->addWidget(new QLabel(QStringLiteral("Hold to talk"), pickerBox_));
        picker_ = new QComboBox(pickerBox_);
        for (const DictationTrigger trigger : DictationTrigger::allCases())
            picker_->addItem(trigger.title(), trigger.id());
        picker_->setCurrentIndex(picker_->findData(storedTrigger(defaults_).id()));
        pickerRow->addWidget(picker_);
        pickerLayout->addLayout(pickerRow);
        pickerLayout->addWidget(
            text(QStringLiteral("Choose a key that isn’t used by Desktop Dictation or another voice "
                                "app. Control + Option may conflict with the Desktop screen reader."),
                 11, true));
        pickerBox_->hide();
        page->addWidget(pickerBox_);
        connect(change, &QPushButton::clicked, this, [this] { pickerBox_->setVisible(!pickerBox_->isVisible()); });
        connect(picker_, &QComboBox::currentIndexChanged, this, [this] {
            const QString chosen = picker_->currentData().toString();
            if (chosen == storedTrigger(defaults_).id())
                return;
            if (defaults_)
                defaults_->setValue(QStringLiteral("trigger"), chosen);
            callbacks_.shortcutChanged();
            // The texts name the new key; the page is rebuilt once the picker's signal is over.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    setStep(step_);
                    pickerBox_->show();
                },
                Qt::QueuedConnection);
        });

        auto* practice = new QPlainTextEdit(page_);
        practice->setFixedHeight(100);
        QFont practiceFont = practice->font();
        practiceFont.setPixelSize(15);
        practice->setFont(practiceFont);
        practice->setAccessibleName(
            QStringLiteral("Dictation practice. Click here, hold your shortcut, speak, and release."));
        practice->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128,128,128,0.35); "
                                               "border-radius: 10px; padding: 14px; }"));
        page->addWidget(practice);
        callbacks_.practice(practice);

        readiness_ = text(QString(), 13, true);
        page->addWidget(readiness_);
        enableButton_ = new QPushButton(page_);
        connect(enableButton_, &QPushButton::clicked, this, [this] {
            if (model_->microphone() && model_->accessibility())
                callbacks_.enable(true);
            else
                setStep(1);
        });
        page->addWidget(enableButton_, 0, Qt::AlignLeft);
        login_ = new QCheckBox(QStringLiteral("Start Quibb at login"), page_);
        connect(login_, &QCheckBox::clicked, this, [this](bool on) {
            login_->setChecked(model_->launchAtLogin()); // follows the application's answer
            callbacks_.login(on);
        });
        page->addWidget(login_);
        page->addWidget(text(QStringLiteral("Closing chat keeps dictation available. Quit Quibb to stop it. Copy Last "
                                            "Dictation stays available for 10 minutes."),
                             11, true));
        message_ = text(QString(), 13, true);
        page->addWidget(message_);
        page->addWidget(footer(QStringLiteral("Permissions"), QStringLiteral("Done"), next_, [this] {
            if (defaults_)
                defaults_->setValue(QStringLiteral("dictationSetupComplete"), true);
            callbacks_.completed();
        }));
    }
    page->addStretch();
    sync();
}

void DictationSetup::sync()
{
    const bool mic = model_->microphone();
    const bool ax = model_->accessibility();
    if (demoStatus_) {
        const bool demo = demo_.isActive();
        demoStatus_->setText(demo ? QStringLiteral("Holding Fn · Recording") : QStringLiteral("Ready when you are"));
        demoText_->setText(demo ? QStringLiteral("Say something naturally…")
                                : QStringLiteral("Let’s catch up tomorrow."));
    }
    if (micButton_) {
        micButton_->setVisible(!mic);
        micAllowed_->setVisible(mic);
        axButton_->setVisible(!ax);
        axAllowed_->setVisible(ax);
        next_->setEnabled(mic && ax);
    }
    if (readiness_) {
        // Everything allowed and on, and still no shortcut: the desktop offers no way to watch the key.
        readiness_->setText(model_->shortcutReady() && mic
                                ? QStringLiteral("Shortcut is ready. Click the field above and try it.")
                            : mic && ax && model_->enabled()
                                ? QStringLiteral("Shortcut unavailable")
                                : QStringLiteral("Finish permission setup or enable dictation to try your shortcut."));
        if (mic && ax && model_->enabled()) {
            enableButton_->hide();
        } else {
            enableButton_->setText(mic && ax ? QStringLiteral("Enable dictation")
                                             : QStringLiteral("Finish permission setup"));
            enableButton_->show();
        }
        login_->setChecked(model_->launchAtLogin());
        const bool showMessage = !model_->message().isEmpty() && model_->phase() == RecordingPresentation::Phase::idle;
        message_->setText(model_->message());
        message_->setVisible(showMessage);
        next_->setEnabled(model_->enabled() && model_->shortcutReady() && mic);
    }
}

QStringList DictationSetup::texts() const
{
    QStringList out;
    for (const QLabel* label : page_->findChildren<QLabel*>()) {
        const QString shown = label->textFormat() == Qt::RichText ? label->accessibleName() : label->text();
        if (label->isVisibleTo(this) && !shown.isEmpty())
            out << shown;
    }
    return out;
}

QPushButton* DictationSetup::button(const QString& label) const
{
    for (QPushButton* b : page_->findChildren<QPushButton*>())
        if (b->text() == label && b->isVisibleTo(this))
            return b;
    return nullptr;
}

} // namespace tessary
