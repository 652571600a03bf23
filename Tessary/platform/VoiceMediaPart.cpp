#include "Tessary/platform/VoiceMediaPart.h"

#include "Tessary/platform/PluginFolder.h"
#include "TessaryCore/dictation/QuilletService.h"
#include "TessaryCore/net/CodedError.h"

namespace tessary {

namespace {

// A call without the part: it never starts.
class MissingTransport final : public LiveVoiceTransport {
public:
    QCoro::Task<bool> requestMicrophonePermission() override { co_return false; }
    // The body has no co_ keyword, so this is a plain function: the error leaves the call itself,
    // before there is a task to await.
    QCoro::Task<QString> start() override
    {
        throw CodedError(QString::fromLatin1(URLError::domain), URLError::resourceUnavailable,
                         QStringLiteral("Live voice is not installed."));
    }
    QCoro::Task<> answer(QString) override { co_return; }
    void setMuted(bool) override { }
    void selectAudioOutput(const LiveVoiceAudioOutput&) override
    {
        throw URLError::make(URLError::resourceUnavailable);
    }
    void close() override { }
};

// The dictation microphone, asked of the part when a take first needs it: the permission check, the
// input or a recording. Until then it is an idle input with nothing open; without the part, no input.
class DeferredCapture final : public QuilletAudioCapture {
public:
    QCoro::Task<> prepare() override
    {
        if (QuilletAudioCapture* real = made())
            co_await real->prepare();
        else
            throw QuilletProblem(QuilletAPIProblem::unavailable);
    }
    QCoro::Task<> record(QString path, Chunks chunks) override
    {
        if (QuilletAudioCapture* real = made())
            co_await real->record(std::move(path), std::move(chunks));
        else
            throw QuilletProblem(QuilletAPIProblem::unavailable);
    }
    QCoro::Task<> finish() override
    {
        // Uses real_ and not made(), so ending a take that never opened the microphone does not
        // load the plug-in.
        if (real_)
            co_await real_->finish();
    }
    QCoro::Task<> stop() override
    {
        if (real_)
            co_await real_->stop();
    }
    float level() const override { return real_ ? real_->level() : 0; }
    bool writeFailed() const override { return real_ && real_->writeFailed(); }
    bool hasInput() const override
    {
        QuilletAudioCapture* real = made();
        return real && real->hasInput();
    }

private:
    // Asks for the part at most once per object. asked_ is set before the attempt, so a failed
    // load is remembered and later calls return null without trying again. The members are mutable
    // because the const hasInput() may be the first to ask.
    QuilletAudioCapture* made() const
    {
        if (!asked_) {
            asked_ = true;
            if (VoiceMediaPart* part = VoiceMediaPart::shared())
                real_ = part->dictationCapture({});
        }
        return real_.get();
    }

    mutable bool asked_ = false;
    mutable std::shared_ptr<QuilletAudioCapture> real_;
};

} // namespace

VoiceMediaPart* VoiceMediaPart::shared()
{
    return qobject_cast<VoiceMediaPart*>(PluginFolder::part(QStringLiteral("TessaryVoiceMedia")));
}

std::shared_ptr<LiveVoiceTransport> VoiceMediaPart::callTransport(ConversationWebRTCOptions options)
{
    if (VoiceMediaPart* part = shared())
        return part->transport(std::move(options));
    return std::make_shared<MissingTransport>();
}

std::shared_ptr<QuilletAudioCapture> VoiceMediaPart::deferredDictationCapture()
{
    return std::make_shared<DeferredCapture>();
}

} // namespace tessary
