#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/notes/NativeNotionStore.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

// The Notion pages screen: the search field and the chosen collection over one store. The search
// text is trimmed and cut before it is used anywhere; typing waits a quarter second.
class NotionPagesStore : public ChangeNotifier {
    Q_OBJECT
public:
    NotionPagesStore(NotionClient& notion, NotesTokenSource tokens, Clock& clock, QObject* parent = nullptr);

    NativeNotionStore& store() const { return *store_; }
    const QString& query() const { return query_; }
    const std::optional<NativeNotionSection>& section() const { return section_; }
    // The query without white space at its ends, at most 500 characters.
    const QString& searchText() const { return searchText_; }

    void setQuery(const QString& query);
    void setSection(std::optional<NativeNotionSection> section);

    // The token (or nothing), ":", the search text, ":" and the section (or "home").
    QString taskKey() const;
    bool loaded() const;
    // The section's title, or "Home".
    QString navigationTitle() const;
    // "Search results", the section's title, or "Pages".
    QString listHeader() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    QCoro::Task<> loadPages(bool more, std::optional<NativeNotionSection> homeSection, CancellationToken cancel = {});
    // The task that follows the task key.
    QCoro::Task<> keyedLoad(CancellationToken cancel);
    void accountReset();

    static constexpr std::chrono::milliseconds searchPause{250};
    static constexpr qsizetype maxSearchCharacters = 500;

private:
    NotionClient& notion_;
    NotesTokenSource tokens_;
    Clock& clock_;
    NativeNotionStore* store_;
    QString query_;
    QString searchText_;
    std::optional<NativeNotionSection> section_;
};

// One Notion page's reader.
class NotionPageStore : public ChangeNotifier {
    Q_OBJECT
public:
    NotionPageStore(QString id, NotionClient& notion, NotesTokenSource tokens, QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<NativeNotionContent>& data() const { return data_; }
    const std::optional<QString>& error() const { return read_.error(); }
    // Raised whenever `data` is replaced or cleared.
    qint64 dataRevision() const { return dataRevision_; }
    // The token (or nothing), ":" and the page's id.
    QString loadKey() const;

    // The load that follows the key: the placeholder first.
    QCoro::Task<> keyed(CancellationToken cancel);
    QCoro::Task<> loadPage(CancellationToken cancel = {});
    void tokenChanged();

    // The page's link when it is a Notion link that may be opened.
    std::optional<QUrl> openAddress() const;
    QuibbHandoff handoff() const;

private:
    QString id_;
    NotionClient& notion_;
    NotesTokenSource tokens_;
    std::optional<NativeNotionContent> data_;
    StoreRead read_{this};
    qint64 dataRevision_ = 0;
};

} // namespace tessary
