#pragma once

#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// One statistic of a peer connection's report: its type ("inbound-rtp", "candidate-pair", …)
// and its numeric values (a flag counts as 1 or 0; other kinds of values are not kept).
struct LiveVoiceStatistic {
    QString type;
    std::vector<std::pair<QString, double>> values;

    // The first value under `key`, when there is one.
    std::optional<double> value(QStringView key) const;
};

struct LiveVoiceStatisticsReport {
    std::vector<LiveVoiceStatistic> statistics;
};

// What one statistics sample tells: whether the assistant is heard, and for a snapshot the
// call's measurements under their diagnostic names.
struct LiveVoiceStatisticsSample {
    // Remote audio above this level counts as speaking.
    static constexpr double speakingThreshold = 0.02;
    // One snapshot with the first sample, then with every 50th.
    static constexpr int snapshotEvery = 50;

    bool speaking = false;
    std::map<QString, double> metrics; // empty unless a snapshot was asked for

    static LiveVoiceStatisticsSample sample(const LiveVoiceStatisticsReport& report, bool snapshot);
    // Whether sample number n (counting from 0) carries a snapshot.
    static bool isSnapshot(qint64 n) { return n == 0 || (n + 1) % snapshotEvery == 0; }
};

// The diagnostic texts of the peer connection's ICE state (0 new … 7 count) and of the data
// channel's ready state (0 connecting … 3 closed); none for any other value.
std::optional<QString> iceStateLabel(int state);
std::optional<QString> channelStateLabel(int state);

} // namespace tessary
