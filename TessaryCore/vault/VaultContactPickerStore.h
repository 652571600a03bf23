#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/contacts/ContactRecords.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The contact picker's list: the saved contacts page by page for a search, each search restarted
// 0.2 s after its last keystroke, stale pages dropped by generation, token and query. Its rows
// grow by each page that arrives and start over (a reset) with a new search or account. Main thread.
class VaultContactPickerStore : public RowsNotifier {
    Q_OBJECT
public:
    // One page of the saved contacts from `offset`, `pageSize` long.
    using Fetch = std::function<QCoro::Task<NativeContactPage>(QString token, QString query, int offset)>;

    VaultContactPickerStore(Fetch fetch, std::function<std::optional<QString>()> token, Clock& clock = Clock::system(),
                            QObject* parent = nullptr);

    const QString& query() const { return query_; }
    const std::vector<NativeContact>& contacts() const { return contacts_; }
    bool more() const { return more_; }
    int offset() const { return offset_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    // "No matching contacts" shows.
    bool empty() const { return !loading() && !error() && contacts_.empty(); }

    // The search typed; its first page is read by whoever holds the picker's read.
    void setQuery(QString query);
    // The paging row came into view, or "Try again": the next page (the same one again after a failure).
    void loadMore();
    // Another account: nothing in flight may apply.
    void accountChanged();

    QCoro::Task<> load(bool reset, CancellationToken cancel);

    // The first character of each of the first two words.
    static QString initials(const QString& name);
    static constexpr int pageSize = 50;
    static QString failed() { return QStringLiteral("Try again when connected."); }

private:
    // Empty, announced as a reset when there was anything.
    void clearRows();

    Fetch fetch_;
    std::function<std::optional<QString>()> token_;
    Clock& clock_;
    QString query_;
    std::vector<NativeContact> contacts_;
    bool more_ = false;
    int offset_ = 0;
    CancellationToken paging_;
    StoreRead read_{this};
};

} // namespace tessary
