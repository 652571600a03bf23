#pragma once

#include "Tessary/features/google/GmailScreens.h"
#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GmailInboxStore.h"
#include "TessaryCore/google/GmailThreadStore.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class MiniAppPageStack;
class MiniAppEmailReader;
class MiniDesignLabel;
class PaintedListView;

class GmailRows;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;

// One message of a conversation: the sender line (initials, name, date), "Message details" (closed
// at first), the body, "Read rest of message" and the attachments. A new body keeps the block as
// tall as it was until the body is on screen, so the conversation does not jump while it lays out.
class GmailMessageBlock : public QWidget {
    Q_OBJECT
public:
    GmailMessageBlock(std::function<void(const NativeGmailMessage&)> readRest, QWidget* parent = nullptr);

    // Shows `shown`; `busy` while its rest loads, `canReadRest` whether a rest may be asked for,
    // `attachments` whether attachment entries can link anywhere.
    // `attachments`: where the attachments open (the conversation on the web); none shows none.
    void display(const NativeGmailMessage& shown, bool busy, bool canReadRest, const std::optional<QUrl>& attachments);

    MiniDesignLabel* sender() const { return sender_; }
    MiniDesignLabel* date() const { return date_; }
    QToolButton* detailsToggle() const { return detailsToggle_; }
    QWidget* details() const { return details_; }
    MiniAppEmailReader* reader() const { return reader_; }

private:
    std::function<void(const NativeGmailMessage&)> readRest_;
    NativeGmailMessage shown_;
    QWidget* initialsHolder_;
    QWidget* initials_ = nullptr;
    MiniDesignLabel* sender_;
    MiniDesignLabel* date_;
    QToolButton* detailsToggle_;
    QWidget* details_;
    QVBoxLayout* detailLines_;
    QVBoxLayout* bodyHolder_;
    MiniAppEmailReader* reader_ = nullptr;
    std::optional<std::pair<QString, std::optional<QString>>> body_;
    QPushButton* rest_;
    QWidget* attachments_;
};

// One Gmail conversation: its messages through the e-mail reader, the rest of long bodies, the
// hand-off and the conversation on the web.
class NativeGmailThreadView : public MiniAppScrollPage {
    Q_OBJECT
public:
    // The view owns `screen`.
    NativeGmailThreadView(GmailThreadScreen* screen, MiniAppSession& session, QWidget* parent = nullptr);

    GmailThreadStore& model() { return model_; }
    QString title() const override { return windowTitle(); }
    QLabel* titleLabel() const { return title_; }
    QWidget* messages() const { return messages_; }
    // The web address behind "Open in Gmail": a setting, with the provider's own as its default.
    static QUrl webHost();

private:
    void render();

    GmailThreadScreen& screen_;
    GmailThreadStore& model_;
    MiniAppSession& session_;
    QLabel* title_;
    QLabel* count_;
    QPushButton* older_;
    QWidget* messages_;
    QVBoxLayout* messagesLayout_;
    QHash<QString, GmailMessageBlock*> blocks_;
    MiniDesignLoading* loading_;
    QLabel* refreshing_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    QWidget* footer_;
    MiniDesignAction* openWeb_;
};

// The inbox: mailbox filter, search and one row per conversation, the first page of its stack; a row
// pushes its conversation over it.
class GmailInboxView : public MiniAppPage {
    Q_OBJECT
public:
    // The view owns `screen`, which is its read.
    GmailInboxView(GmailInboxScreen* screen, MiniAppSession& session, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Gmail"); }

    GmailInboxStore& model() { return model_; }
    PaintedListView* list() const { return list_; }
    GmailRows* rows() const { return rows_; }
    QLineEdit* search() const { return search_; }
    QButtonGroup* filters() const { return filters_; }
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignEmpty* empty() const { return empty_; }
    NativeGmailThreadView* openThread() const { return thread_; }
    void open(int row);

private:
    void render();
    void loadMoreAtEnd();

    GmailInboxScreen& screen_;
    MiniAppSession& session_;
    GmailInboxStore& model_;
    QButtonGroup* filters_;
    QLineEdit* search_;
    MiniDesignLoading* loading_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    MiniDesignNotice* partial_;
    MiniDesignEmpty* empty_;
    PaintedListView* list_;
    GmailRows* rows_;
    QPointer<NativeGmailThreadView> thread_;
    LoadOutcomeReport report_;
};

} // namespace tessary
