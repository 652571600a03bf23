#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/mailbox/AssistantEmailClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// One thread of the assistant's mailbox: the thread, its senders named through the contacts, and
// its attachments opened one at a time. A fetched file is staged in the reader's private folder,
// shown in a preview (pictures, PDFs, text) or offered for saving, and the folder goes as soon as
// neither shows, when the account changes and when the reader leaves. Main thread only.
class AssistantEmailReaderStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr const char* loadFailedText = "Could not load this email.";
    static constexpr const char* openFailedText = "Could not open this attachment. Please try again.";

    // `directory` is the reader's own staging folder, made when a file is first staged.
    AssistantEmailReaderStore(AssistantEmailClient& client, QString id, std::optional<QString> account,
                              TokenSource tokens, QString directory, QObject* parent = nullptr);
    ~AssistantEmailReaderStore() override;

    const QString& id() const { return id_; }
    const std::optional<QString>& account() const { return account_; }
    const std::optional<AssistantEmailThread>& thread() const { return thread_; }
    const std::vector<NativeContactIdentityResult>& identities() const { return identities_; }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& opening() const { return opening_; }
    const std::optional<QString>& previewPath() const { return previewPath_; }
    const std::optional<QString>& unsupportedPath() const { return unsupportedPath_; }
    const QString& directory() const { return directory_; }

    QCoro::Task<> load(CancellationToken cancel = {});
    QString identitiesKey() const;
    QCoro::Task<> loadIdentities(CancellationToken cancel = {});
    // The assistant's own name for a message from the mailbox's address, else the contact's or the sender's.
    QString senderLabel(const QString& from, const QString& assistantName) const;
    QString title() const;

    // Fetches and stages one attachment; a running one is cancelled first.
    void open(const AssistantEmailAttachment& attachment);
    // The preview or the save sheet closed: the staged files go.
    void closePreview();
    void closeUnsupported();
    // A staged file that can't be shown now (the mini app is put away) goes at once.
    void dropUnsupported() { closeUnsupported(); }
    void tokenChanged();
    // The reader leaves the screen: files still shown stay until they close.
    void leave();
    void removeTemporaryFiles();

    QuibbHandoff askHandoff() const;
    // Whether a staged file shows in the preview: a picture, a PDF or text, by its name.
    static bool canPreview(const QString& path);

private:
    QCoro::Task<> fetch(AssistantEmailAttachment attachment, QString token, CancellationToken cancel, quint64 task);
    void cancelFile();

    AssistantEmailClient& client_;
    QString id_;
    std::optional<QString> account_;
    TokenSource tokens_;
    QString directory_;
    std::optional<AssistantEmailThread> thread_;
    std::vector<NativeContactIdentityResult> identities_;
    StoreRead read_{this};
    std::optional<QString> opening_;
    quint64 openingTask_ = 0;
    quint64 tasks_ = 0;
    CancellationToken fileCancel_;
    std::optional<QString> previewPath_;
    std::optional<QString> unsupportedPath_;
};

} // namespace tessary
