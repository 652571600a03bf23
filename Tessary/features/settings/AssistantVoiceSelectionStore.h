#pragma once

#include "TessaryCore/account/AssistantPreferences.h"
#include "TessaryCore/account/AssistantVoice.h"
#include "TessaryCore/calls/CallRecordingMedia.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// The voice picker: one common voice for live talk and calls, or one voice each, with a sample of
// every voice that has one. It works on a copy of the screen's draft and hands it back on "Done".
// Main thread.
class AssistantVoiceSelectionStore : public QObject {
    Q_OBJECT
public:
    enum class Destination { common, more, live, call };

    // What the settings screen gives; read afresh whenever it changes there.
    struct Inputs {
        std::vector<AssistantVoice> live;
        std::vector<AssistantVoice> calls;
        std::optional<QString> liveError;
        std::optional<QString> callError;
    };
    // The application's audio neighbours.
    struct Audio {
        CallRecordingMediaFactory media; // loads a sample from its https address
        std::function<void()> stopCallPlayback; // a playing call recording stops
        std::function<bool()> liveVoiceIdle; // no live conversation starting, running or ending
        // Calls `changed` with `context` whenever live voice changes state, for as long as `context` lives.
        std::function<void(QObject* context, std::function<void()> changed)> watchLiveVoice;
    };
    struct Option {
        QString label;
        QString value;
        bool operator==(const Option&) const = default;
    };

    static constexpr const char* sampleFailedText = "Could not play this preview. Try again.";

    AssistantVoiceSelectionStore(AssistantPreferences value, Inputs inputs, Audio audio, QObject* parent = nullptr);
    ~AssistantVoiceSelectionStore() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    const AssistantPreferences& pending() const { return pending_; }

    // ---- navigation ----
    Destination root() const { return root_; }
    const QList<Destination>& path() const { return path_; }
    Destination currentPage() const { return path_.isEmpty() ? root_ : path_.last(); }
    void push(Destination page);
    void pop();
    QString title(Destination page) const;
    // "Cancel" shows on the root page only.
    bool showsCancel() const { return path_.isEmpty(); }
    // "Done": true when the picker hands `pending` back and closes; false when it only went back a page.
    bool done();
    void cancel();

    // ---- pages ----
    std::optional<QString> pageError(Destination page) const;
    // The page's voices that pass the filters, in list order.
    std::vector<AssistantVoice> rows(Destination page) const;
    std::vector<AssistantVoice> commonVoices() const;
    bool isChosen(const AssistantVoice& voice, Destination page) const;
    void select(const AssistantVoice& voice, Destination page);
    QString moreLiveName() const;
    QString moreCallName() const;

    // ---- filters (live and call pages) ----
    const QString& search() const { return search_; }
    const QString& accent() const { return accent_; }
    const QString& gender() const { return gender_; }
    void setSearch(const QString& text);
    void setAccent(const QString& value);
    void setGender(const QString& value);
    std::vector<Option> accentOptions() const;
    std::vector<Option> genderOptions() const;

    static QString rowTitle(const AssistantVoice& voice);
    static std::optional<QString> rowDetails(const AssistantVoice& voice);
    // The sample's address when it is a plain https address; anything else has no preview.
    static std::optional<QUrl> previewURL(const AssistantVoice& voice);

    // ---- samples ----
    bool previewsEnabled() const;
    const std::optional<QString>& playing() const { return playing_; }
    const std::optional<QString>& audioError() const { return audioError_; }
    void togglePreview(const AssistantVoice& voice, const QUrl& url);
    void stopPreview();
    // The window stopped being the active one, or the picker left the screen.
    void sceneBecameInactive() { stopPreview(); }

signals:
    void changed();

private:
    void pageChanged();
    bool passes(const AssistantVoice& voice) const;
    void mediaStatusChanged();

    Inputs inputs_;
    Audio audio_;
    AssistantPreferences pending_;
    Destination root_;
    QList<Destination> path_;
    QString search_;
    QString accent_;
    QString gender_;
    std::unique_ptr<CallRecordingMedia> player_;
    std::optional<QString> playing_;
    std::optional<QString> audioError_;
};

} // namespace tessary
