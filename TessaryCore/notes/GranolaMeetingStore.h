#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

// One Granola meeting's reader: the meeting, its three tabs and the transcript pager it drives.
// Lost access, from the meeting or a transcript page, leaves only the reconnect state; a new
// account or a closed connection sheet starts over. Main thread only.
class GranolaMeetingStore : public ChangeNotifier {
    Q_OBJECT
public:
    GranolaMeetingStore(QString id, GranolaClient& granola, NotesTokenSource tokens, QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<NativeGranolaDetail>& data() const { return data_; }
    // "enhanced", "private" or "transcript".
    const QString& tab() const { return tab_; }
    const std::optional<QString>& error() const { return read_.error(); }
    // Raised whenever `data` is replaced or cleared.
    qint64 dataRevision() const { return dataRevision_; }
    NativeGranolaTranscriptStore& transcript() const { return *transcript_; }
    // The token (or nothing), ":" and the meeting's id: what the reader's load follows.
    QString loadKey() const;

    // The screen came on screen: the transcript starts over.
    void appear();
    // The load that follows the key: everything shown goes, the meeting loads, and the transcript
    // too when its tab is the one shown.
    QCoro::Task<> run(CancellationToken cancel);
    QCoro::Task<> loadDetail(CancellationToken cancel = {});
    void setTab(const QString& tab);
    void tokenChanged();
    // The connection sheet closed: the transcript starts over and the meeting loads again.
    QCoro::Task<> sheetDismissed();
    void retryTranscript();
    // The load-more row came into view.
    void loadMoreShown();
    void loadTranscript(bool more);

    // The date as the header shows it.
    QString dateText() const;
    // The hand-off of the ask button; the meeting must be loaded.
    QuibbHandoff handoff() const;

private:
    void transcriptChanged();

    QString id_;
    GranolaClient& granola_;
    NotesTokenSource tokens_;
    NativeGranolaTranscriptStore* transcript_;
    std::optional<NativeGranolaDetail> data_;
    QString tab_ = QStringLiteral("enhanced");
    StoreRead read_{this};
    bool neededReconnect_ = false;
    qint64 dataRevision_ = 0;
};

} // namespace tessary
