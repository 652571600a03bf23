#pragma once

#include "StandInBackend/StandInServer.h"

#include <QJsonObject>

namespace tessary::standin {

// GitHub pull requests, issues and repositories of every account, by scope, state and page, with
// Markdown bodies; some pull requests merged or drafts, a few entries without a usable repository.
class GitHubModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int pullCount = 150;
    static constexpr int issueCount = 200;
    static constexpr int repositoryCount = 60;
    static constexpr int perPage = 30;
    static constexpr const char* owner = "tessary-demo";

    static QJsonObject pull(int index);
    static QJsonObject issue(int index);
    static QJsonObject repository(int index);
    // The Markdown every pull request and issue body holds: raw HTML, a script link, a remote picture.
    static QString markdownBody(int index);

private:
    Response collection(const Request& request);
    Response item(const Request& request);

    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin
