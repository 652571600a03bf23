#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

namespace tessary {

// What the Notion screen shows: the home overview, or one list (a section or a search) paged by
// cursor. A load of another key clears what is shown when it starts; only the newest load of the
// bound account may apply its answer. A further page keeps each page once (a hash of the ids
// shown), so paging costs the page, not the list: its rows are inserted at the end, and a list
// replaced or cleared resets them. Main thread only.
class NativeNotionStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeNotionStore(QObject* parent = nullptr);

    // "search:" and the text, else the section's raw value, else "home".
    static QString loadKey(const QString& query, std::optional<NativeNotionSection> section);

    const std::optional<NativeNotionHome>& home() const { return home_; }
    const std::optional<NativeNotionCollection>& collection() const { return collection_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    const QString& loadedKey() const { return loadedKey_; }
    const std::optional<QString>& accessStatus() const { return accessStatus_; }
    const std::optional<QString>& account() const { return account_; }
    qint64 generation() const { return read_.generation().value(); }
    const QSet<QString>& consumedCursors() const { return consumedCursors_; }

    bool hasLoaded(const QString& query, std::optional<NativeNotionSection> section, const QString& token) const;
    // `more` appends the next page of the list shown; `homeSection` refreshes one section of the home.
    QCoro::Task<> load(QString query, std::optional<NativeNotionSection> section, QString token, bool more,
                       std::optional<NativeNotionSection> homeSection, NotionClient& api,
                       CancellationToken cancel = {});
    void reset();
    void markAccessLost(const QString& status);

    static constexpr const char* moreFailed = "Couldn’t load more pages. Try again.";

private:
    void applyHome(NativeNotionHome answer, const std::optional<NativeNotionSection>& homeSection);
    void applyList(NativeNotionCollection answer, bool more, const std::optional<QString>& cursor);
    void setCollection(std::optional<NativeNotionCollection> collection);

    std::optional<NativeNotionHome> home_;
    std::optional<NativeNotionCollection> collection_;
    QSet<QString> pageIDs_; // the ids of the collection's pages
    QString loadedKey_;
    std::optional<QString> accessStatus_;
    std::optional<QString> account_;
    StoreRead read_{this};
    QSet<QString> consumedCursors_;
};

} // namespace tessary
