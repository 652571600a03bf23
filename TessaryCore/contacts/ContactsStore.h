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
    qsizetype count() const { return qsizetype(sections_.size()); }

private:
    std::vector<Section> sections_;
    QHash<QString, qsizetype> byLetter_; // position in sections_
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
    const QString& token() const { return token_; }
    const std::optional<NativeContactSource>& initialSource() const { return initialSource_; }
    const QString& search() const { return search_; }
    NativeContactSource source() const { return source_; }
    qint64 refresh() const { return refresh_; }
    qint64 externalRefresh() const { return externalRefresh_; }
    void setSearch(const QString& search);
    void setSource(NativeContactSource source);
    void setToken(const QString& token);
    // The session's token now; a page that answers for another one is dropped.
    void setCurrentToken(std::function<std::optional<QString>()> current) { currentToken_ = std::move(current); }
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
    const std::vector<Row>& rows() const { return rows_; }

    // ---- state ----
    bool hasPage() const { return page_.has_value(); }
    bool connected() const { return page_ && page_->connected; }
    bool more() const { return page_ && page_->more; }
    QString next() const { return page_ ? page_->next : QString(); }
    qint64 consumed() const { return consumed_; }
    bool loading() const { return read_.busy(); }
    bool failed() const { return read_.error().has_value(); }
    const QString& loadedIdentity() const { return loadedIdentity_; }
    const std::optional<QString>& lastCompletedLoadKey() const { return lastCompletedLoadKey_; }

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

    ContactsClient& client_;
    Clock& clock_;
    QString token_;
    std::function<std::optional<QString>()> currentToken_;
    const std::optional<NativeContactSource> initialSource_;
    QString search_;
    NativeContactSource source_;
    qint64 refresh_ = 0;
    qint64 externalRefresh_ = 0;

    std::optional<Page> page_;
    QSet<QString> keys_; // keys of the page's contacts
    ContactSections sections_;
    qint64 consumed_ = 0;
    std::vector<Row> rows_;
    QString rowsIdentity_; // whose rows rows_ are; none while no page of the identity shows
    StoreRead read_{this};
    QString loadedIdentity_;
    std::optional<QString> lastCompletedLoadKey_;
};

} // namespace tessary
