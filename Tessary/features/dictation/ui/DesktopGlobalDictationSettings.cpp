#include "Tessary/features/dictation/ui/DesktopGlobalDictationSettings.h"

#include "Tessary/features/dictation/DesktopGlobalDictation.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

QLabel* secondary(const QString& text, bool footnote)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    if (footnote) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

} // namespace

DesktopGlobalDictationPresentation DesktopGlobalDictationPresentation::make(bool enabled, bool setupComplete,
                                                                            bool setupStarted, bool openingSettings,
                                                                            const std::optional<QString>& notice,
                                                                            bool hasConsent)
{
    DesktopGlobalDictationPresentation p;
    p.consentNotice = setupComplete && !hasConsent;
    p.introduction = !setupComplete;
    p.setupTitle = setupStarted ? QStringLiteral("Continue Setup") : QStringLiteral("Set Up Dictation");
    p.controls = setupComplete;
    p.buttonsEnabled = !openingSettings;
    p.progress = openingSettings;
    p.dictating = enabled;
    p.notice = notice;
    return p;
}

DesktopGlobalDictationSettings::DesktopGlobalDictationSettings(QuilletModel* quillet, DesktopGlobalDictation* dictation,
                                                               QWidget* parent)
    : QWidget(parent), m_quillet(quillet), m_dictation(dictation)
{
    m_column = flatColumn(this, 20);
    m_login = m_dictation && m_dictation->loginItemEnabled();
    if (m_dictation)
        connect(m_dictation, &DesktopGlobalDictation::changed, this, &DesktopGlobalDictationSettings::refresh);
    if (m_quillet)
        connect(m_quillet, &QuilletModel::changed, this, &DesktopGlobalDictationSettings::refresh);
    refresh();
}

DesktopGlobalDictationPresentation DesktopGlobalDictationSettings::presentation() const
{
    if (!m_dictation)
        return {};
    return DesktopGlobalDictationPresentation::make(m_dictation->enabled(), m_dictation->setupComplete(),
                                                    m_dictation->setupStarted(), m_dictation->openingSettings(),
                                                    m_dictation->notice(), m_quillet && m_quillet->hasVoiceConsent());
}

bool DesktopGlobalDictationSettings::event(QEvent* event)
{
    // Back in the application: a login item changed elsewhere shows now.
    if (event->type() == QEvent::WindowActivate && m_dictation) {
        m_login = m_dictation->loginItemEnabled();
        refresh();
    }
    return QWidget::event(event);
}

void DesktopGlobalDictationSettings::refresh()
{
    emptyLayout(m_column);
    const DesktopGlobalDictationPresentation p = presentation();
    QPointer<DesktopGlobalDictation> dictation = m_dictation;
    const auto setup = [dictation] {
        if (dictation)
            dictation->startSetup();
    };

    if (p.consentNotice) {
        m_column->addWidget(
            new MiniDesignNotice(QStringLiteral("Enable Dictation"),
                                 QStringLiteral("Enable voice processing to use dictation on this Desktop."),
                                 QStringLiteral("info.circle")));
        m_column->addWidget(new MiniDesignAction(QStringLiteral("Enable Dictation"), std::nullopt,
                                                 MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
                                                 setup));
    }
    if (p.introduction) {
        auto* title = new QLabel(QStringLiteral("Speak instead of type"));
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        m_column->addWidget(title);
        m_column->addWidget(secondary(
            QStringLiteral("Hold a key, speak naturally, and Quibb puts your words into the app you’re using."),
            false));
        auto* button = new MiniDesignAction(p.setupTitle, std::nullopt, MiniDesignActionKind::primary, false,
                                            std::nullopt, std::nullopt, setup);
        button->setEnabled(p.buttonsEnabled);
        m_column->addWidget(button);
        m_column->addWidget(secondary(
            QStringLiteral("We’ll guide you through microphone access, Accessibility, and a quick practice."), true));
    }
    if (p.controls) {
        auto* toggle = new QCheckBox(QStringLiteral("Dictate in other apps"));
        toggle->setChecked(p.dictating);
        connect(toggle, &QCheckBox::clicked, this, [this, dictation](bool on) {
            if (dictation)
                dictation->setEnabled(on);
            refresh();
        });
        m_column->addWidget(toggle);
        for (const QString& title : {QStringLiteral("Change Shortcut…"), QStringLiteral("Permissions & Practice…")}) {
            auto* button = new MiniDesignAction(title, std::nullopt, MiniDesignActionKind::secondary, false,
                                                std::nullopt, std::nullopt, setup);
            button->setEnabled(p.buttonsEnabled);
            m_column->addWidget(button);
        }
    }
    if (p.progress) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ProgressSpinner(18, Palette::secondaryText()));
        layout->addWidget(new QLabel(QStringLiteral("Opening Dictation…")));
        layout->addStretch();
        m_column->addWidget(row);
    }
    auto* login = new QCheckBox(QStringLiteral("Launch Quibb at login"));
    login->setChecked(m_login);
    connect(login, &QCheckBox::clicked, this, [this, dictation](bool on) {
        if (!dictation)
            return;
        dictation->setLaunchAtLogin(on);
        m_login = dictation->loginItemEnabled();
        refresh();
    });
    m_column->addWidget(login);
    if (p.notice)
        m_column->addWidget(secondary(*p.notice, false));
    m_column->addWidget(secondary(
        QStringLiteral(
            "Uses Quibb’s cloud transcription service. Dictations stay out of chat. The service stores "
            "transcription job results; recent dictations are saved on this Desktop for copying later. Text is "
            "never sent automatically."),
        true));

    if (m_quillet && m_quillet->showVoiceConsent() && m_quillet->resumeMacSetup() && !m_consent)
        QMetaObject::invokeMethod(this, &DesktopGlobalDictationSettings::showConsent, Qt::QueuedConnection);
}

void DesktopGlobalDictationSettings::showConsent()
{
    if (m_consent || !m_quillet || !m_quillet->showVoiceConsent() || !m_quillet->resumeMacSetup())
        return;
    m_consent = new KitAlert(QStringLiteral("Enable Dictation?"),
                             QStringLiteral("Quibb sends your dictation audio, text, and personal vocabulary to "
                                            "Tessary and OpenAI to transcribe speech and apply writing styles."),
                             this);
    QAbstractButton* go = m_consent->addButton(QStringLiteral("Continue"), KitAlert::Role::confirm);
    m_consent->addButton(QStringLiteral("Not Now"), KitAlert::Role::cancel);
    QPointer<QuilletModel> quillet = m_quillet;
    QPointer<DesktopGlobalDictation> dictation = m_dictation;
    connect(m_consent, &KitAlert::finished, this, [this, go, quillet, dictation] {
        const bool accepted = m_consent && m_consent->clickedButton() == go;
        if (m_consent)
            m_consent->deleteLater();
        m_consent = nullptr;
        if (!quillet)
            return;
        if (accepted) {
            quillet->answerVoiceConsent();
            quillet->setResumeMacSetup(false);
            if (dictation)
                dictation->startSetup();
        } else {
            quillet->setResumeMacSetup(false);
            quillet->cancelLiveStream();
            quillet->setShowVoiceConsent(false);
        }
    });
    m_consent->open();
}

} // namespace tessary
