#pragma once

// GStreamer glue shared by the voice transport and the stand-in backend's answering peer:
// start-up, the loopback ICE setting, session descriptions as text, and the hand-over of work
// from GStreamer's threads to the Qt main thread.

#include "TessaryCore/voice/LiveVoiceStatistics.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tessary::gstwebrtc {

// Initialises GStreamer once per process.
void ensureInitialized();
// Whether every named element factory is installed.
bool hasElements(std::initializer_list<const char*> factories);

// ICE gathers only these addresses from now on, over UDP. Loopback-only peers (the stand-in and
// tests) need it: libnice skips loopback on its own.
void restrictLocalAddresses(GstElement* webrtc, const QStringList& addresses);

QString sdpText(const GstWebRTCSessionDescription* description);
// A description of the given type from SDP text; null when the text does not parse.
GstWebRTCSessionDescription* parseDescription(GstWebRTCSDPType type, const QString& sdp);

// A pipeline from a launch description with "webrtcbin name=w" in it; null with `error` set
// when the description does not parse.
GstElement* launch(const QString& description, QString* error);

// The linear level (0…1) of a "level" element message: the loudest channel's RMS.
std::optional<double> levelOf(const GstStructure* message);

// The statistics webrtcbin's "get-stats" answers, in the report's own names (camel case), with
// the measured audio levels added: the remote audio's as the inbound audio level and the
// microphone's as a media source; the remote level is none until remote audio is received. The
// round trip reported by the remote inbound statistic stands for the nominated candidate pair's.
LiveVoiceStatisticsReport statisticsReport(const GstStructure* stats, std::optional<double> remoteLevel,
                                           double microphoneLevel);

// Hands work from any thread to a QObject's thread. After stop(), nothing more runs: work
// already posted is dropped when its turn comes. Copies share one state.
class MainThreadRelay {
public:
    explicit MainThreadRelay(QObject* target);

    void post(std::function<void()> work) const;
    void stop() const;
    bool isStopped() const;

private:
    struct State {
        std::mutex mutex;
        QObject* target;
        bool stopped = false;
    };
    std::shared_ptr<State> state_;
};

// g_signal_connect with a heap copy of `data` freed with the handler.
template <typename Data>
gulong connect(gpointer instance, const char* signal, GCallback callback, Data data)
{
    return g_signal_connect_data(
        instance, signal, callback, new Data(std::move(data)),
        [](gpointer d, GClosure*) { delete static_cast<Data*>(d); }, GConnectFlags(0));
}

// What a promise came back with. A successful description change is replied without a
// structure, so an empty reply is not a failure; a promise interrupted or expired is.
struct PromiseReply {
    bool replied = false;
    const GstStructure* reply = nullptr;

    // The failure text: the reply's error, or that there was no reply at all; none on success.
    std::optional<QString> error() const;
};

// A promise whose outcome (the reply a copy, valid during the call) is handed to `onReply` on the
// relay's thread.
GstPromise* promise(MainThreadRelay relay, std::function<void(const PromiseReply&)> onReply);

} // namespace tessary::gstwebrtc
