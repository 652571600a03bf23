// Live voice and keyboard dictation on GStreamer, loaded the first time a call or a take needs them.
#include "Tessary/platform/VoiceMediaPart.h"
#include "Tessary/voicemedia/ConversationWebRTC.h"
#include "Tessary/voicemedia/GstDictationCapture.h"

#include <QObject>

namespace tessary {

class VoiceMediaPlugin : public QObject, public VoiceMediaPart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessaryVoiceMediaPart_iid)
    Q_INTERFACES(tessary::VoiceMediaPart)
public:
    std::shared_ptr<LiveVoiceTransport> transport(ConversationWebRTCOptions options) override
    {
        return std::make_shared<ConversationWebRTC>(std::move(options));
    }
    std::shared_ptr<QuilletAudioCapture> dictationCapture(QString source) override
    {
        return std::make_shared<GstDictationCapture>(std::move(source));
    }
};

} // namespace tessary

#include "VoiceMediaPlugin.moc"
