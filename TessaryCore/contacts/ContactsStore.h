#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/net/ContactsClient.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The rows of one contacts list grouped by their section letter, kept in step with every page that
// is added: adding a page costs the page's own length, not the list's.
class ContactSections {
public:
    struct Section {
        QString letter;
        std::vector<qsizetype> rows; // positions in the list, in list order
    };

    void clear();
    // The contacts from `from` on were appended to `contacts`.
    void extend(const std::vector<NativeContact>& contacts, qsizetype from);
    // Sections in their order ("#" first, then by normalised code points).
    std::vector<const Section*> ordered() const;
    qsizetype count() const { return qsizetype(m_sections.size()); }

private:
    std::vector<Section> m_sections;
    QHash<QString, qsizetype> m_byLetter; // position in m_sections
};

// The state and loading rules of the contacts list: a debounced read of the first page per token,
// source and query (its page says when), pages merged by contact key, three guards against late answers, and what the status area
// shows. Every edit of its rows, section headers included, names them (rowsChanged) before `changed`:
// a further page its inserted rows, a reload or a dropped contact the rows it changed or removed,
// another token, source or query a reset. Main thread only.
class ContactsStore : public RowsNotifier {
    Q_OBJECT
public:
    // One row of the list as shown: a section's header, or a contact of the section.
    struct Row {
        QString letter; // the header's, when `contact` is none
        qsizetype contact = -1; // its position in contacts()
    };

    static constexpr std::chrono::milliseconds debounce{250};

    // What stands below the rows, the first rule that applies.
    enum class Status { nothing, refreshing, skeleton, failure, connect, empty, loadingMore };

    ContactsStore(ContactsClient& client, Clock& clock, QString token, std::optional<NativeContactSource> initialSource,
                  qint64 externalRefresh = 0, QObject* parent = nullptr);
    ~ContactsStore() override;

    // ---- inputs ----
    const QString& token() const { return m_token; }
    const std::optional<NativeContactSource>& initialSource() const { return m_initialSource; }
    const QString& search() const { return m_search; }
    NativeContactSource source() const { return m_source; }
    qint64 refresh() const { return m_refresh; }
    qint64 externalRefresh() const { return m_externalRefresh; }
    void setSearch(const QString& search);
    void setSource(NativeContactSource source);
    void setToken(const QString& token);
    // The session's token now; a page that answers for another one is dropped.
    void setCurrentToken(std::function<std::optional<QString>()> current) { m_currentToken = std::move(current); }
    void setExternalRefresh(qint64 value);
    // Pull to refresh, coming back to the session, a changed contact: the key moves on.
    void reload();

    // ---- derived ----
    QString query() const;
    QString identity() const;
    QString loadKey() const;
    // The rows shown: the page's contacts while they belong to the current identity, else none.
    const std::vector<NativeContact>& contacts() const;
    std::vector<const ContactSections::Section*> sections() const;
    // The sections' headers and contacts as one run of rows, as last announced.
    const std::vector<Row>& rows() const { return m_rows; }

    // ---- state ----
    bool hasPage() const { return m_page.has_value(); }
    bool connected() const { return m_page && m_page->connected; }
    bool more() const { return m_page && m_page->more; }
    QString next() const { return m_page ? m_page->next : QString(); }
    qint64 consumed() const { return m_consumed; }
    bool loading() const { return m_read.busy(); }
    bool failed() const { return m_read.error().has_value(); }
    const QString& loadedIdentity() const { return m_loadedIdentity; }
    const std::optional<QString>& lastCompletedLoadKey() const { return m_lastCompletedLoadKey; }

    // ---- operations ----
    // The page's read of its key: clears rows of another identity at once, waits out the debounce
    // and loads the first page, unless the key is answered already. Stops when `cancel` fires.
    QCoro::Task<> keyedLoad(CancellationToken cancel);
    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    void loadMore();
    void retry();
    // A new contact was saved: a list that picks its source shows the saved ones, and reloads.
    void contactSaved();
    // The detail lost access to `contact`: a 404 drops that contact alone, anything else the list.
    void accessLost(const NativeContact& contact, const std::exception_ptr& error);

    Status status() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    // Appends a page's new contacts in place; returns how many were new. What a further page costs.
    static qsizetype mergePage(std::vector<NativeContact>& rows, QSet<QString>& keys, ContactSections& sections,
                               const std::vector<NativeContact>& page);

private:
    struct Page {
        std::vector<NativeContact> contacts;
        bool connected = true;
        bool more = false;
        QString next;
    };

    void clearPage();
    void replaceContacts(std::vector<NativeContact> contacts);
    // Announces how the rows shown went from the last announced ones, whose contacts `before` holds.
    void announceRows(const std::vector<NativeContact>& before);
    void announceRows();

    ContactsClient& m_client;
    Clock& m_clock;
    QString m_token;
    std::function<std::optional<QString>()> m_currentToken;
    const std::optional<NativeContactSource> m_initialSource;
    QString m_search;
    NativeContactSource m_source;
    qint64 m_refresh = 0;
    qint64 m_externalRefresh = 0;

    std::optional<Page> m_page;
    QSet<QString> m_keys; // keys of the page's contacts
    ContactSections m_sections;
    qint64 m_consumed = 0;
    std::vector<Row> m_rows;
    QString m_rowsIdentity; // whose rows m_rows are; none while no page of the identity shows
    StoreRead m_read{this};
    QString m_loadedIdentity;
    std::optional<QString> m_lastCompletedLoadKey;
};

} // namespace tessary
