#pragma once

#include <QUrl>

namespace tessary {

// Where the session token may go: the scheme, host and port of the API base URL the application talks
// to, and nowhere else. Over https; over http only to a loopback host while that base is the local
// stand-in.
class APIOrigin {
public:
    // Admits nothing.
    APIOrigin() = default;
    APIOrigin(QUrl base, bool local) : base_(std::move(base)), local_(local) { }

    // The backend of this run: the local stand-in when TESSARY_LOCAL_API_BASE_URL is set, else production.
    static APIOrigin application();

    const QUrl& base() const { return base_; }
    bool local() const { return local_; }

    // A request to `url` may carry the token.
    bool admits(const QUrl& url) const;
    // `base` names this origin and nothing more: no path but "/", no query, no fragment.
    bool isBase(const QUrl& base) const;

    // Same scheme, host and port, and no user info in `url`.
    static bool sameOrigin(const QUrl& url, const QUrl& base);

private:
    QUrl base_;
    bool local_ = false;
};

} // namespace tessary
