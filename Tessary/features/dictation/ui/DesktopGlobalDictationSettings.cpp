/*
 * Shows the dictation settings as a column of widgets that is rebuilt from current state instead
 * of being updated in place. Changes in either model and window activation lead to refresh(),
 * which takes a presentation value and creates the matching widgets. Clicks go to the dictation
 * object, and the column is then built again from what that object reports. When the voice model
 * asks for consent during setup, refresh() queues showConsent(), whose answer either resumes setup
 * or cancels it.
 */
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

// The label has no parent yet; adding it to the column hands it over. A footnote is scaled from
// the label's own font, so 10 points become 8.5.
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

// Depends on nothing but its arguments. Introduction and controls exclude each other, while the
// consent notice appears together with the controls: setup complete without consent gives
// consentNotice and controls true, introduction false.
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
    : QWidget(parent), quillet_(quillet), dictation_(dictation)
{
    column_ = flatColumn(this, 20);
    // Kept in a field because refresh() draws the login box from it without asking again. It is
    // read here, on window activation and after a click on the box.
    login_ = dictation_ && dictation_->loginItemEnabled();
    if (dictation_)
        connect(dictation_, &DesktopGlobalDictation::changed, this, &DesktopGlobalDictationSettings::refresh);
    if (quillet_)
        connect(quillet_, &QuilletModel::changed, this, &DesktopGlobalDictationSettings::refresh);
    refresh();
}

DesktopGlobalDictationPresentation DesktopGlobalDictationSettings::presentation() const
{
    if (!dictation_)
        return {};
    // A missing voice model counts as no consent, so a completed setup then shows the consent
    // notice.
    return DesktopGlobalDictationPresentation::make(dictation_->enabled(), dictation_->setupComplete(),
                                                    dictation_->setupStarted(), dictation_->openingSettings(),
                                                    dictation_->notice(), quillet_ && quillet_->hasVoiceConsent());
}

bool DesktopGlobalDictationSettings::event(QEvent* event)
{
    // Back in the application: a login item changed elsewhere shows now.
    if (event->type() == QEvent::WindowActivate && dictation_) {
        login_ = dictation_->loginItemEnabled();
        refresh();
    }
    // The event still goes to the base class, since the code above only observes it.
    return QWidget::event(event);
}

// Widgets from the previous pass are not reused, so anything that must survive a rebuild has to
// live in a field or in the models, as login_ does.
void DesktopGlobalDictationSettings::refresh()
{
    emptyLayout(column_);
    const DesktopGlobalDictationPresentation p = presentation();
    // The click handlers hold this guarded pointer, so a click after the dictation object is gone
    // does nothing.
    QPointer<DesktopGlobalDictation> dictation = dictation_;
    const auto setup = [dictation] {
        if (dictation)
            dictation->startSetup();
    };

    if (p.consentNotice) {
        column_->addWidget(
            new MiniDesignNotice(QStringLiteral("Enable Dictation"),
                                 QStringLiteral("Enable voice processing to use dictation on this Desktop."),
                                 QStringLiteral("info.circle")));
        // This starts setup and records no consent itself; that happens when the alert in
        // showConsent() is accepted.
        column_->addWidget(new MiniDesignAction(QStringLiteral("Enable Dictation"), std::nullopt,
                                                MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
                                                setup));
    }
    if (p.introduction) {
        auto* title = new QLabel(QStringLiteral("Speak instead of type"));
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        column_->addWidget(title);
        column_->addWidget(secondary(
            QStringLiteral("Hold a key, speak naturally, and Quibb puts your words into the app you’re using."),
            false));
        auto* button = new MiniDesignAction(p.setupTitle, std::nullopt, MiniDesignActionKind::primary, false,
                                            std::nullopt, std::nullopt, setup);
        button->setEnabled(p.buttonsEnabled);
        column_->addWidget(button);
        column_->addWidget(secondary(
            QStringLiteral("We’ll guide you through microphone access, Accessibility, and a quick practice."), true));
    }
    if (p.controls) {
        auto* toggle = new QCheckBox(QStringLiteral("Dictate in other apps"));
        toggle->setChecked(p.dictating);
        // Listens to clicked, which setChecked() does not emit, so filling in the box during a
        // rebuild cannot call setEnabled(). The refresh afterwards takes the state from the
        // dictation object, so a change it did not accept shows as unchecked or checked again.
        connect(toggle, &QCheckBox::clicked, this, [this, dictation](bool on) {
            if (dictation)
                dictation->setEnabled(on);
            refresh();
        });
        column_->addWidget(toggle);
        for (const QString& title : {QStringLiteral("Change Shortcut…"), QStringLiteral("Permissions & Practice…")}) {
            auto* button = new MiniDesignAction(title, std::nullopt, MiniDesignActionKind::secondary, false,
                                                std::nullopt, std::nullopt, setup);
            button->setEnabled(p.buttonsEnabled);
            column_->addWidget(button);
        }
    }
    if (p.progress) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ProgressSpinner(18, Palette::secondaryText()));
        layout->addWidget(new QLabel(QStringLiteral("Opening Dictation…")));
        layout->addStretch();
        column_->addWidget(row);
    }
    auto* login = new QCheckBox(QStringLiteral("Launch Quibb at login"));
    login->setChecked(login_);
    connect(login, &QCheckBox::clicked, this, [this, dictation](bool on) {
        if (!dictation)
            return;
        dictation->setLaunchAtLogin(on);
        // Read back instead of trusting the click: if the login item could not be changed, the box
        // returns to its real state.
        login_ = dictation->loginItemEnabled();
        refresh();
    });
    column_->addWidget(login);
    if (p.notice)
        column_->addWidget(secondary(*p.notice, false));
    column_->addWidget(secondary(
        QStringLiteral(
            "Uses Quibb’s cloud transcription service. Dictations stay out of chat. The service stores "
            "transcription job results; recent dictations are saved on this Desktop for copying later. Text is "
            "never sent automatically."),
        true));

    // Queued so that the alert opens after this rebuild has finished, including the one made by
    // the constructor. The check on consent_ keeps rebuilds from asking again while an alert is
    // up.
    if (quillet_ && quillet_->showVoiceConsent() && quillet_->resumeMacSetup() && !consent_)
        QMetaObject::invokeMethod(this, &DesktopGlobalDictationSettings::showConsent, Qt::QueuedConnection);
}

void DesktopGlobalDictationSettings::showConsent()
{
    // The conditions are tested again because they may have changed while the call was queued. Two
    // rebuilds in a row can also queue two calls; the first sets consent_ and the second returns
    // here.
    if (consent_ || !quillet_ || !quillet_->showVoiceConsent() || !quillet_->resumeMacSetup())
        return;
    consent_ = new KitAlert(QStringLiteral("Enable Dictation?"),
                            QStringLiteral("Quibb sends your dictation audio, text, and personal vocabulary to "
                                           "Tessary and OpenAI to transcribe speech and apply writing styles."),
                            this);
    QAbstractButton* go = consent_->addButton(QStringLiteral("Continue"), KitAlert::Role::confirm);
    consent_->addButton(QStringLiteral("Not Now"), KitAlert::Role::cancel);
    QPointer<QuilletModel> quillet = quillet_;
    QPointer<DesktopGlobalDictation> dictation = dictation_;
    connect(consent_, &KitAlert::finished, this, [this, go, quillet, dictation] {
        // Any ending other than the Continue button, such as Not Now, counts as declining.
        const bool accepted = consent_ && consent_->clickedButton() == go;
        if (consent_)
            consent_->deleteLater();
        // Cleared before the model is touched, so a later request can open a new alert. The alert
        // is deleted later because its own signal is still being delivered.
        consent_ = nullptr;
        if (!quillet)
            return;
        // Consent is recorded before setup starts again, and the resume flag is cleared so that
        // the question is not tied to this setup any longer.
        if (accepted) {
            quillet->answerVoiceConsent();
            quillet->setResumeMacSetup(false);
            if (dictation)
                dictation->startSetup();
        } else {
            // The resume flag goes first: if one of the next calls triggers a refresh while
            // showVoiceConsent() is still true, the question is not queued again.
            quillet->setResumeMacSetup(false);
            quillet->cancelLiveStream();
            quillet->setShowVoiceConsent(false);
        }
    });
    consent_->open();
}

} // namespace tessary
