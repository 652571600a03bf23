#pragma once

#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace tessary {

class MiniDesignAction;
class MiniDesignNotice;

// The placeholder of a finance section that has nothing to show yet: "Loading " and what loads,
// over four placeholder rows.
class NativeFinanceLoading : public MiniDesignLoading {
    Q_OBJECT
public:
    explicit NativeFinanceLoading(const QString& title, QWidget* parent = nullptr);
};

// A failed refresh: "Couldn’t refresh", the caller's explanation, and "Try again".
class NativeFinanceError : public QWidget {
    Q_OBJECT
public:
    NativeFinanceError(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignAction* retryButton() const { return retry_; }

private:
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
};

// A finance provider's connection page in a sheet with "Done", keeping the app-wide connection
// statuses fresh while it is open: refreshed when it first shows and again for every new session
// token. The page and the refresh belong to the connection screens, which the application hands in
// once (features do not see each other).
class NativeFinanceConnectionSheet : public KitSheet {
    Q_OBJECT
public:
    struct Services {
        // The connection page of a service, with its first-load report turned off.
        std::function<QWidget*(const ConnectionService& service, QWidget* parent)> page;
        // Refreshes the app-wide connection statuses for a token (none when signed out).
        std::function<void(const std::optional<QString>& token)> refresh;
    };
    static void setServices(Services services);

    // `token` reads the session token whenever the refresh runs.
    NativeFinanceConnectionSheet(const QString& provider, std::function<std::optional<QString>()> token,
                                 QWidget* parent = nullptr);

    // The first non-Google service with exactly this provider id.
    static std::optional<ConnectionService> service(const QString& provider);
    // The page, or nullptr when no service matches (the sheet has no content and no "Done").
    QWidget* page() const { return page_; }
    QAbstractButton* doneButton() const { return done_; }
    // The session changed while the sheet is open: refresh for the new token.
    void tokenChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::function<std::optional<QString>()> token_;
    QWidget* page_ = nullptr;
    QAbstractButton* done_ = nullptr;
    bool refreshed_ = false;
};

} // namespace tessary
