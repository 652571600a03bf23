/*
 * Runs the call's audio, end and mute buttons from two sources. sync() copies the voice session's
 * state onto the buttons, while refreshOutputs() turns the audio session's ports and route into
 * picker_, which feeds the audio button and its menu. Unless an audio session is passed in,
 * audio() attaches to the shared one on first use. A pick in the menu goes through selectOutput()
 * to the call's transport, after which the route is read again.
 */
#include "Tessary/features/voice/ui/ConversationVoiceControls.h"

#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/ui/ConversationCallButton.h"
#include "Tessary/platform/VoiceAudioSession.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QSysInfo>

namespace tessary {

ConversationVoiceControls::ConversationVoiceControls(ConversationLiveVoice& voice, std::function<void()> onEnd,
                                                     VoiceAudioSession* audio, QWidget* parent)
    : QWidget(parent), voice_(&voice), onEnd_(std::move(onEnd))
{
    auto* row = flatRow(this, 12);
    output_ = new ConversationCallButton(QStringLiteral("Audio"), QStringLiteral("speaker.wave.3.fill"), false, this);
    output_->setAccessibleName(QStringLiteral("Audio output"));
    end_ = new ConversationCallButton(QStringLiteral("End"), QStringLiteral("phone.down.fill"), true, this);
    end_->setAccessibleName(QStringLiteral("End voice conversation"));
    mute_ = new ConversationCallButton(QStringLiteral("Mute"), QStringLiteral("mic.fill"), false, this);
    for (QWidget* w : {static_cast<QWidget*>(output_), static_cast<QWidget*>(end_), static_cast<QWidget*>(mute_)})
        row->addWidget(w, 1, Qt::AlignTop | Qt::AlignHCenter);

    menu_ = new QMenu(this);
    connect(output_, &QAbstractButton::clicked, this, [this] {
        // Built on each opening, so the rows and the check mark match picker_ as it is now.
        rebuildMenu();
        menu_->popup(output_->mapToGlobal(QPoint(0, output_->height())));
    });
    connect(end_, &QAbstractButton::clicked, this, [this] {
        // The callback runs before the session is ended. voice_ is tested only afterwards, so a
        // session that the callback destroyed is not called.
        if (onEnd_)
            onEnd_();
        if (voice_)
            voice_->end(false);
    });
    connect(mute_, &QAbstractButton::clicked, this, [this] {
        if (voice_)
            voice_->toggleMute();
    });
    connect(&voice, &ConversationLiveVoice::stateChanged, this, &ConversationVoiceControls::sync);
    connect(&voice, &ConversationLiveVoice::mutedChanged, this, &ConversationVoiceControls::sync);
    connect(&voice, &ConversationLiveVoice::audioReadyChanged, this, &ConversationVoiceControls::sync);
    if (audio)
        watch(*audio);
    // Taken over before sync(), which would otherwise see a change and call refreshOutputs(),
    // reaching for the audio session before the controls are shown.
    routeAvailable_ = voice.audioRouteAvailable();
    sync();
}

void ConversationVoiceControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshOutputs();
}

void ConversationVoiceControls::watch(VoiceAudioSession& audio)
{
    // A plain pointer: a session passed in must outlive its use here. audio() calls watch() only
    // while this is null, so the signal is not connected twice.
    audio_ = &audio;
    connect(audio_, &VoiceAudioSession::routeChanged, this, [this] {
        // Route changes are skipped while hidden; showEvent() reads the outputs again.
        if (isVisible())
            refreshOutputs();
    });
}

VoiceAudioSession& ConversationVoiceControls::audio()
{
    if (!audio_)
        watch(VoiceAudioSession::shared());
    return *audio_;
}

void ConversationVoiceControls::refreshOutputs()
{
    picker_ = LiveCallPresentation::OutputPicker::make(audio().availablePorts(), audio().currentRoute(),
                                                       QSysInfo::prettyProductName());
    // The last argument is true while the speaker is selected, as it is for a muted microphone in
    // sync().
    output_->setFace(picker_.outputTitle, picker_.outputSymbol,
                     picker_.selectedOutput == LiveVoiceAudioOutput::speaker());
    output_->setAccessibleDescription(picker_.currentOutput);
}

void ConversationVoiceControls::sync()
{
    if (!voice_)
        return;
    const bool live = voice_->state() == LiveVoice::State::live;
    const bool muted = voice_->muted();
    mute_->setFace(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                   muted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"), muted);
    mute_->setAccessibleName(muted ? QStringLiteral("Unmute microphone") : QStringLiteral("Mute microphone"));
    mute_->setAccessibleDescription(muted ? QStringLiteral("Muted") : QStringLiteral("Unmuted"));
    mute_->setEnabled(live);
    // Ending stays possible in all states but ending itself, so a call that is still connecting
    // can be given up, while mute needs a live one.
    end_->setEnabled(voice_->state() != LiveVoice::State::ending);
    const bool available = voice_->audioRouteAvailable();
    output_->setEnabled(available);
    // The outputs are read again when availability flips either way, not on each signal that leads
    // here.
    if (available != routeAvailable_) {
        routeAvailable_ = available;
        refreshOutputs();
    }
}

void ConversationVoiceControls::rebuildMenu()
{
    // Starting empty also drops the check mark that a failed pick may have left, since the marks
    // are set again from picker_.
    menu_->clear();
    auto* group = new QActionGroup(menu_);
    const auto add = [&](const QString& title, const QString& symbol, const LiveVoiceAudioOutput& output) {
        QAction* action = menu_->addAction(title);
        setSymbolIcon(action, menu_, symbol, Palette::primaryText(), 14);
        action->setCheckable(true);
        action->setChecked(picker_.selectedOutput == output);
        group->addAction(action);
        // The output is copied into the handler, which runs after this function and its references
        // are gone.
        connect(action, &QAction::triggered, this, [this, output] { selectOutput(output); });
    };
    // The speaker row does not depend on the ports found: no inputs give one row, two inputs give
    // three.
    add(QStringLiteral("Speaker"), QStringLiteral("speaker.wave.3.fill"), LiveVoiceAudioOutput::speaker());
    for (const LiveVoiceAudioPort& port : picker_.inputs)
        add(port.name, LiveCallPresentation::OutputPicker::rowSymbol(port), LiveVoiceAudioOutput::input(port.uid));
}

void ConversationVoiceControls::selectOutput(const LiveVoiceAudioOutput& output)
{
    const ConversationLiveVoice::Call* call = voice_ ? voice_->call() : nullptr;
    // Starts as failed, so a missing session, call or route ends in the same alert as a transport
    // that throws.
    bool failed = true;
    if (voice_ && voice_->audioRouteAvailable() && call) {
        try {
            call->transport->selectAudioOutput(output);
            failed = false;
        } catch (const std::exception&) {
        }
    }
    // Runs on success and failure alike, so the button shows the route the audio session reports
    // and not the one asked for.
    refreshOutputs();
    if (!failed)
        return;
    // Set before the signal, so that a slot reading routeError() already gets true. It stays true
    // until the alert is finished.
    routeError_ = true;
    emit routeErrorRaised();
    auto* alert = new KitAlert(QStringLiteral("Couldn\u2019t change audio output"),
                               QStringLiteral("Try selecting an available device again."), this);
    alert->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QDialog::finished, this, [this] { routeError_ = false; });
    alert->open();
}

} // namespace tessary
