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
// and loading before the first read and until a read of the account ends, whatever became of it. A read that reports lost access
// clears the entry and marks it; a provider that hides a refused entry clears it on a 403 too.
template <typename Entry>
class WorkToolEntryStore : public ChangeNotifier {
public:
    using FailureMessage = QString (*)(const std::exception_ptr&);

    bool loading() const { return !reading_ || read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    // Set once a read reported lost access.
    bool accessRevoked() const { return accessRevoked_; }

    // Another account: nothing of the entry is kept.
    void reset()
    {
        read_.reset();
        entry_.reset();
        emit changed();
    }

protected:
    WorkToolEntryStore(FailureMessage message, bool clearedBy403, QObject* parent)
        : ChangeNotifier(parent), message_(message), clearedBy403_(clearedBy403)
    {
        // A retry cancels the read before it, whose end then ends the loading too; a read of the
        // account before a reset ends nothing.
        read_.endBusyOnFirstAnswer();
    }

    QCoro::Task<> read(QCoro::Task<Entry> request, CancellationToken cancel)
    {
        reading_ = true;
        co_await read_.run(
            std::move(request), std::move(cancel), [this](Entry& entry) { entry_ = std::move(entry); },
            [this](const std::exception_ptr& failure) {
                if (tessary::accessRevoked(failure)) {
                    entry_.reset();
                    accessRevoked_ = true;
                } else if (clearedBy403_ && httpStatusOf(failure) == 403) {
                    entry_.reset();
                }
                return message_(failure);
            });
    }

    std::optional<Entry> entry_;

private:
    FailureMessage message_;
    bool clearedBy403_;
    bool reading_ = false;
    bool accessRevoked_ = false;
    StoreRead read_{this};
};

} // namespace tessary
