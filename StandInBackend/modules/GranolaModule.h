#pragma once

#include "StandInBackend/StandInServer.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace tessary::standin {

// Granola meeting notes of every account: 240 meetings over the last months (a few in the last
// week, counted from the time the stand-in started), with attendees, enhanced and private notes, and
// transcripts of 24 to 160 KiB served in pages of 8,000 characters by offset.
class GranolaModule : public StandInModule {
public:
    GranolaModule();
    void install(StandInServer& server) override;

    static constexpr int meetingCount = 240;
    static constexpr int transcriptPage = 8000;
    static QString meetingID(int index);
    QJsonObject meeting(int index) const;
    QJsonObject detail(int index) const;
    // The whole transcript of a meeting.
    static QString transcript(int index);

    // ---- scripts ----
    // Transcript pages say there is more but name the offset that was asked for again.
    bool transcriptOffsetStalls = false;
    // Transcript pages never end: every page is truncated with a further offset.
    bool endlessTranscript = false;
    // The next meeting answers with this id instead of its own.
    std::optional<QString> nextMeetingAnswersAs;

private:
    Response meetings(const Request& request);
    Response one(const Request& request);
    Response transcriptPageOf(const Request& request);

    StandInServer* server_ = nullptr;
    QDateTime anchor_; // the newest meeting's day, from the start of the run
};

} // namespace tessary::standin
