#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace tessary {

// One entry of a work tool, read anew on each appearance of its screen: what the newest answer held,
// and loading before the first read and while one is under way. A read that reports lost access
// clears the entry and marks it; a provider that hides a refused entry clears it on a 403 too.
template <typename Entry>
class WorkToolEntryStore : public ChangeNotifier {
public:
    using FailureMessage = QString (*)(const std::exception_ptr&);

    bool loading() const { return !m_reading || m_read.busy(); }
    const std::optional<QString>& error() const { return m_read.error(); }
    // Set once a read reported lost access.
    bool accessRevoked() const { return m_accessRevoked; }

    // Another account: nothing of the entry is kept.
    void reset()
    {
        m_read.reset();
        m_entry.reset();
        emit changed();
    }

protected:
    WorkToolEntryStore(FailureMessage message, bool clearedBy403, QObject* parent)
        : ChangeNotifier(parent), m_message(message), m_clearedBy403(clearedBy403)
    {
    }

    QCoro::Task<> read(QCoro::Task<Entry> request, CancellationToken cancel)
    {
        m_reading = true;
        co_await m_read.run(
            std::move(request), std::move(cancel), [this](Entry& entry) { m_entry = std::move(entry); },
            [this](const std::exception_ptr& failure) {
                if (tessary::accessRevoked(failure)) {
                    m_entry.reset();
                    m_accessRevoked = true;
                } else if (m_clearedBy403 && httpStatusOf(failure) == 403) {
                    m_entry.reset();
                }
                return m_message(failure);
            });
    }

    std::optional<Entry> m_entry;

private:
    FailureMessage m_message;
    bool m_clearedBy403;
    bool m_reading = false;
    bool m_accessRevoked = false;
    StoreRead m_read{this};
};

} // namespace tessary
