#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/google/GoogleFilesClient.h"
#include "TessaryCore/google/NativeGoogleFileRead.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// One file of a Google editor (a document, a workbook, a presentation): the newest read wins, what
// was loaded stays on screen when a refresh fails, and loss of Google access clears it. `Reading`
// names the record and how it is fetched, and the reader's own words:
//
//     struct Reading {
//         using Record = NativeGoogleDocument;
//         static QCoro::Task<Record> fetch(GoogleFilesClient&, const QString& id, const QString& token);
//         static QString refreshFailed();  // the error over a record still shown
//         static QString openFailed();     // the error with nothing to show
//         static QString accessChanged();  // optional: a part of the reader lost Google access
//     };
//
// Main thread only.
template <typename Reading>
class GoogleEditorReaderStore : public ChangeNotifier {
public:
    using Record = typename Reading::Record;

    const QString& id() const { return id_; }
    // The file as last read; none before the first read and after access was lost.
    const std::optional<Record>& record() const { return record_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    // Moves on with every record received.
    qint64 version() const { return version_; }

    // Refused before anything leaves the device when the id is odd.
    QCoro::Task<> load(CancellationToken cancel = {})
    {
        auto request = checkedGoogleCall<Record>(NativeGoogleFilesInput::validID(id_),
                                                 [this] { return Reading::fetch(client_, id_, token_); });
        co_await read_.run(
            std::move(request), std::move(cancel),
            [this](Record& record) {
                record_ = std::move(record);
                ++version_;
                received(*record_);
            },
            [this](const std::exception_ptr& failure) -> std::optional<QString> {
                if (NativeGoogleFilesInput::accessLost(failure))
                    record_.reset();
                return record_ ? Reading::refreshFailed() : Reading::openFailed();
            });
    }

    // A part of the reader (a grid, a slide's picture) lost Google access: the record goes with it.
    void accessLost() requires requires { Reading::accessChanged(); }
    {
        record_.reset();
        read_.setError(Reading::accessChanged());
        emit changed();
    }

protected:
    GoogleEditorReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
        : ChangeNotifier(parent), client_(client), id_(std::move(id)), token_(std::move(token))
    {
    }

    // A newer record arrived: the reader keeps what the user chose in it while the record still has
    // it. Announced with the end of the read.
    virtual void received(const Record& record) = 0;

private:
    GoogleFilesClient& client_;
    const QString id_;
    const QString token_;
    std::optional<Record> record_;
    StoreRead read_{this};
    qint64 version_ = 0;
};

// A part of a reader with a read of its own (a grid's values, a slide's picture address): one read
// at a time, a failure shown without a counter, and loss of Google access told to the reader last,
// since the reader may replace the part when it hears of it. Main thread only.
class GoogleReaderPartStore : public ChangeNotifier {
public:
    bool loading() const { return read_.busy(); }
    bool error() const { return read_.error().has_value(); }

protected:
    GoogleReaderPartStore(std::function<void()> onAccessLost, QObject* parent)
        : ChangeNotifier(parent), onAccessLost_(std::move(onAccessLost))
    {
    }

    // Reads through `fetch` unless a read runs; refused before anything leaves the device unless
    // `valid`. `apply` takes a current value and says whether it is usable; a failure or an unusable
    // value shows the error, and `dropped` runs first when the failure is lost access.
    template <typename T, typename Apply>
    QCoro::Task<> read(bool valid, std::function<QCoro::Task<T>()> fetch, CancellationToken cancel, Apply apply,
                       std::function<void()> dropped = {})
    {
        if (loading())
            co_return;
        auto request = checkedGoogleCall<T>(valid, std::move(fetch));
        bool lost = false;
        const auto outcome = co_await read_.run(
            std::move(request), std::move(cancel),
            [&](T& value) {
                if (!apply(value))
                    read_.setError(QString());
            },
            [&](const std::exception_ptr& failure) {
                lost = NativeGoogleFilesInput::accessLost(failure);
                if (lost && dropped)
                    dropped();
                return std::optional<QString>(QString());
            });
        if (outcome == StoreRead::Outcome::failed && lost && onAccessLost_)
            onAccessLost_();
    }

    // The part failed after its read (a picture that would not decode).
    void showFailed() { read_.setError(QString()); }

private:
    std::function<void()> onAccessLost_;
    // The failure shows as a flag, without words of its own.
    StoreRead read_{this};
};

} // namespace tessary
