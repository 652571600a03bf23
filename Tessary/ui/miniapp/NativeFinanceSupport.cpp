/*
 * Builds the loading, failure and connection views that finance screens share. The connection
 * sheet is put together from two functions kept in one shared place: one makes the page, the other
 * refreshes the connection statuses. They have to be handed to setServices() before a sheet is
 * constructed, because the constructor asks for its page at once and doesn't try again later. From
 * then on the first show, and a token change while the sheet is visible, run the refresh.
 */
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"

#include <QVBoxLayout>

#include <utility>

namespace tessary {

namespace {

// Built on first use, so it doesn't depend on the order in which statics are initialised. Both
// functions are empty until setServices() runs, so callers test them first.
NativeFinanceConnectionSheet::Services& financeServices()
{
    static NativeFinanceConnectionSheet::Services services;
    return services;
}

} // namespace

NativeFinanceLoading::NativeFinanceLoading(const QString& title, QWidget* parent)
    : MiniDesignLoading(QStringLiteral("Loading ") + title, 4, parent)
{
}

NativeFinanceError::NativeFinanceError(const QString& message, std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
{
    auto* column = paddedColumn(this, {0, 6, 0, 6}, 8);
    notice_ =
        new MiniDesignNotice(QStringLiteral("Couldn’t refresh"), message, QStringLiteral("wifi.exclamationmark"), this);
    retry_ = new MiniDesignAction(QStringLiteral("Try again"), QStringLiteral("arrow.clockwise"),
                                  MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt, std::move(retry),
                                  this);
    column->addWidget(notice_);
    column->addWidget(retry_);
}

void NativeFinanceError::setMessage(const QString& message)
{
    // A repeated failure with the same message leaves the label untouched.
    if (notice_->messageView()->text() != message)
        notice_->messageView()->setText(message);
}

void NativeFinanceConnectionSheet::setServices(Services services)
{
    // Both functions are replaced together; a sheet that is already open keeps its page but uses
    // the new refresh next time.
    financeServices() = std::move(services);
}

std::optional<ConnectionService> NativeFinanceConnectionSheet::service(const QString& provider)
{
    for (const ConnectionService& s : ConnectionService::others())
        if (s.provider == provider)
            return s;
    return std::nullopt;
}

NativeFinanceConnectionSheet::NativeFinanceConnectionSheet(const QString& provider,
                                                           std::function<std::optional<QString>()> token,
                                                           QWidget* parent)
    : KitSheet(parent, QSize(560, 640)), token_(std::move(token))
{
    const auto found = service(provider);
    setWindowTitle(found ? found->name : provider);
    // Without a service or a page function, page_ and done_ stay null, and the null page_ turns
    // refresh() into a no-op.
    if (!found || !financeServices().page) {
        setWayOut(QString());
        return;
    }
    setWayOut(QStringLiteral("Done"));
    done_ = wayOut();
    page_ = financeServices().page(*found, this);
    setContent(page_, Content::fills);
}

void NativeFinanceConnectionSheet::refresh()
{
    // The token is read at each call rather than stored, so the refresh uses the current one; a
    // missing reader counts as no token.
    if (page_ && financeServices().refresh)
        financeServices().refresh(token_ ? token_() : std::nullopt);
}

void NativeFinanceConnectionSheet::showEvent(QShowEvent* event)
{
    KitSheet::showEvent(event);
    // exchange() returns the old flag: false on the first show, which refreshes, and true on later
    // ones, which don't.
    if (!std::exchange(refreshed_, true))
        refresh();
}

void NativeFinanceConnectionSheet::tokenChanged()
{
    // A change before the first show needs nothing here, since that show reads the token itself.
    if (isVisible())
        refresh();
}

} // namespace tessary
