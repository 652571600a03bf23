#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/vault/VaultRecords.h"
#include "TessaryCore/vault/NativeVaultRequest.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// The refusals of a vault request the form tells apart.
class NativeVaultPublicFailure : public std::exception {
public:
    enum class Kind { saved, expired, unavailable };
    explicit NativeVaultPublicFailure(Kind kind) : kind_(kind) { }
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    bool operator==(const NativeVaultPublicFailure& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// Two fields of one submission carry the same label, which the body cannot hold twice.
class NativeVaultDuplicateLabels : public std::exception {
public:
    const char* what() const noexcept override { return "Two fields have the same label."; }
};

// The one network path of vault requests, their cards and the site icons: a session of its own with
// no cookies, no cache, no session token, no application headers and no redirects, on the backend
// of the link's environment. What proves the right to a request is its token, sent only in bodies.
class NativeVaultPublicClient : public QObject {
    Q_OBJECT
public:
    using Failure = NativeVaultPublicFailure::Kind;

    // Silence allowed while waiting for data, and the longest an exchange may take in all.
    static constexpr std::chrono::milliseconds readTimeout{30000};
    static constexpr std::chrono::milliseconds totalTimeout{60000};
    // Answers are read into memory up to these sizes: records, then pictures.
    static constexpr qint64 maximumRecordBytes = 1024 * 1024;
    static constexpr qint64 maximumPictureBytes = 8 * 1024 * 1024;

    static NativeVaultPublicClient& shared();

    explicit NativeVaultPublicClient(QObject* parent = nullptr);
    ~NativeVaultPublicClient() override;

    // The raw answer to `path` (an absolute path, a query allowed) on the environment's backend: a
    // GET without a body, a POST with one. Throws NativeVaultPublicFailure for a refusal (409 with
    // "vault_request_saved" is `saved`, other 409s and 404 `expired`, any other status, redirects
    // included, `unavailable`), APIError::invalidURL for a path that leaves the backend's origin,
    // APIError::networkError for a transport failure, a cut answer, a timeout or a cap.
    QCoro::Task<QByteArray> request(QString path, AppEnvironment environment, std::optional<QByteArray> body,
                                    qint64 maximumBytes = maximumPictureBytes, CancellationToken cancel = {});
    // Opens the request without a title, submits it with one (even an empty one). Throws as
    // request(), NativeVaultDuplicateLabels before sending, json::DecodeError for an answer that is
    // no NativeVaultRequestResponse.
    QCoro::Task<NativeVaultRequestResponse> send(NativeVaultRequestLink link, std::optional<QString> title,
                                                 std::vector<NativeVaultField> values, CancellationToken cancel = {});

    // The body of an open or submit: the token, the title ("" without one) and the values by label.
    static QByteArray body(const QString& token, const std::optional<QString>& title,
                           const std::vector<NativeVaultField>& values);
    // The address of `path` on the environment's backend; none when the path would leave its origin.
    static std::optional<QUrl> resolve(const QString& path, AppEnvironment environment);
    // The status mapping of Algorithms: none for a success.
    static std::optional<Failure> failureOf(int status, const QByteArray& body);

    // Tests shorten the timeouts.
    void setTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds total);

private:
    std::unique_ptr<QNetworkAccessManager> session_;
    std::chrono::milliseconds total_ = totalTimeout;
};

} // namespace tessary
