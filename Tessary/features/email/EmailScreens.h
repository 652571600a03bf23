#pragma once

#include "Tessary/features/email/EmailServices.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"
#include "TessaryCore/mailbox/AssistantEmailReaderStore.h"
#include "TessaryCore/mailbox/AssistantEmailSettingsStore.h"
#include "TessaryCore/mailbox/AssistantUsernameStore.h"

#include <QImage>
#include <QObject>

namespace tessary {

// The assistant's inbox, the first page of the "Email" screen: the mailbox checked for the account,
// then its threads, read each time the page shows; another account empties it and reads its own. The
// senders of what is loaded are named through the contacts. The inbox's page owns the screen.
class EmailInboxScreen : public MiniAppScreen {
    Q_OBJECT
public:
    explicit EmailInboxScreen(EmailServices services, QObject* parent = nullptr);
    ~EmailInboxScreen() override;

    AssistantEmailInboxStore& store() { return store_; }
    const EmailServices& services() const { return services_; }

    // "Refresh", "Try again", the refresh key and the return to the application.
    void readAgain();
    // The next page, once the end of the list is in view.
    void more();

    QString readKey() const override;
    // Every appearance reads: a page over it (the settings) may have turned the mailbox on.
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override { store_.resetForAccount(services_.tokens()); }

private:
    // The names of the loaded senders, looked up again when they change.
    void nameSenders();

    EmailServices services_;
    AssistantEmailInboxStore store_;
    KeyedTask names_;
};

// What an attachment's card draws in place of the generic symbol: a picture (the image itself or a
// PDF's first page) or the start of a text.
struct AttachmentPreview {
    std::optional<QImage> image;
    std::optional<QString> snippet;
};

// One thread of the mailbox, read when its page first shows and again for another account; its
// senders named through the contacts. The reader's page owns the screen.
class EmailReaderScreen : public MiniAppScreen {
    Q_OBJECT
public:
    EmailReaderScreen(EmailServices services, QString threadID, std::optional<QString> account,
                      QObject* parent = nullptr);
    ~EmailReaderScreen() override;

    AssistantEmailReaderStore& store() { return store_; }
    const EmailServices& services() const { return services_; }

    // "Try again".
    void readAgain();
    // Fetches the preview of `file`, handed over by previewRead; none comes for a file without one,
    // after a failure, or once the account changed.
    void readPreview(const AssistantEmailAttachment& file);

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

signals:
    void previewRead(const QString& attachmentID, const tessary::AttachmentPreview& preview);

protected:
    void accountReset() override;

private:
    void nameSenders();
    QCoro::Task<> fetchPreview(AssistantEmailAttachment file, CancellationToken cancel);

    EmailServices services_;
    AssistantEmailReaderStore store_;
    // The key the thread held now was read for.
    std::optional<QString> readFor_;
    KeyedTask names_;
    // Cancels the previews in flight: another account, or the screen going.
    CancellationToken previews_;
};

// The assistant's username, read for each account; `onSaved` runs once a save is through.
class EmailUsernameScreen : public QObject {
    Q_OBJECT
public:
    EmailUsernameScreen(EmailServices services, AssistantUsernameStore::Saved onSaved, QObject* parent = nullptr);
    ~EmailUsernameScreen() override;

    AssistantUsernameStore& store() { return store_; }

    // "Try again".
    void readAgain();

private:
    void follow();

    EmailServices services_;
    AssistantUsernameStore store_;
    KeyedTask load_;
};

// "Email & Calendar": the mailbox's state, read for each account.
class EmailSettingsScreen : public QObject {
    Q_OBJECT
public:
    explicit EmailSettingsScreen(EmailServices services, QObject* parent = nullptr);
    ~EmailSettingsScreen() override;

    AssistantEmailSettingsStore& store() { return store_; }
    const EmailServices& services() const { return services_; }

    // "Try again".
    void readAgain();
    // The username section's screen: a saved username reads the mailbox's state again.
    EmailUsernameScreen* openUsername();

private:
    void follow();

    EmailServices services_;
    AssistantEmailSettingsStore store_;
    KeyedTask load_;
};

} // namespace tessary
