#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

// The transcript of one Granola meeting, paged in by offset and joined as the pages arrive. Paging
// follows the backend's `truncated` and `next_offset`, and also ends, as "limited", once the joined
// text reaches its bound: a backend that always claims more cannot grow it without end. A reset
// starts a new generation, so a page that arrives afterwards is dropped. Main thread only.
class NativeGranolaTranscriptStore : public ChangeNotifier {
    Q_OBJECT
public:
    // 8 MiB of text.
    static constexpr qsizetype defaultMaxTextUnits = 4 * 1024 * 1024;

    explicit NativeGranolaTranscriptStore(QObject* parent = nullptr, qsizetype maxTextUnits = defaultMaxTextUnits);

    const std::optional<QString>& text() const { return text_; }
    const std::optional<qint64>& nextOffset() const { return nextOffset_; }
    bool limited() const { return limited_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    bool needsReconnect() const { return needsReconnect_; }
    qint64 generation() const { return read_.generation().value(); }
    // Raised whenever `text` is replaced rather than extended, so a view appends only what is new.
    qint64 textEpoch() const { return textEpoch_; }

    void reset();
    void requireReconnect();
    // The first page (`more` false) or the next one. Does nothing while a page loads, while a
    // reconnect is needed, for a first page already there or a next page that cannot be fetched.
    QCoro::Task<> load(QString id, QString token, bool more, GranolaClient& api, CancellationToken cancel = {});

private:
    void clear(bool reconnect);

    qsizetype maxTextUnits_;
    std::optional<QString> text_;
    std::optional<qint64> nextOffset_;
    bool limited_ = false;
    bool needsReconnect_ = false;
    StoreRead read_{this};
    qint64 textEpoch_ = 0;
};

} // namespace tessary
