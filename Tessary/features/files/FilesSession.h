#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

class AppState;

// What the files widgets read of the application's session, and the changes to it they follow; their
// screen makes it over the application's state (FilesScreen::session).
class FilesSession : public QObject {
    Q_OBJECT
public:
    FilesSession(std::function<std::optional<QString>()> token, std::function<QString()> assistantName,
                 QObject* parent = nullptr);

    std::optional<QString> token() const { return token_ ? token_() : std::nullopt; }
    // The assistant's name as the origins name it.
    QString assistantName() const;

signals:
    // Another account signed in (or none).
    void accountChanged();
    void assistantRenamed();

private:
    std::function<std::optional<QString>()> token_;
    std::function<QString()> assistantName_;
};

} // namespace tessary
