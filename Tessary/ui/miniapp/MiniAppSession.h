#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// What the screens of every mini app share: the signed-in account (the session token) as it
// changes, and the hand-off of a question to the chat under the assistant's name. A feature's
// session adds its clients and the platform pieces its screens use.
class MiniAppSession : public QObject {
    Q_OBJECT
public:
    using Ask = std::function<void(const QuibbHandoff&)>;
    using Tokens = std::function<std::optional<QString>()>;

    MiniAppSession(std::optional<QString> token, Ask onAsk, QObject* parent = nullptr);

    const std::optional<QString>& token() const { return token_; }
    QString tokenText() const { return token_.value_or(QString()); }
    void setToken(std::optional<QString> token);
    // The token as it is now, for work that compares it once its answer is in (a guard's account);
    // none once the session is gone.
    Tokens tokens() const;

    void ask(const QuibbHandoff& handoff) const;
    // The name the hand-off's buttons give the assistant, as the user set it.
    const QString& assistantName() const { return assistantName_; }
    void setAssistantName(QString name);

signals:
    void tokenChanged();
    void assistantNameChanged();

private:
    std::optional<QString> token_;
    Ask onAsk_;
    QString assistantName_ = QStringLiteral("Quibb");
};

} // namespace tessary
