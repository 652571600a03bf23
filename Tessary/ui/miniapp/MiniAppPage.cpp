/*
 * Runs a page's reads through two keyed tasks, one for the first page and one for later pages, and
 * ties both to visibility.
 */
#include "Tessary/ui/miniapp/MiniAppPage.h"

namespace tessary {

MiniAppPage::MiniAppPage(MiniAppRead* read, QWidget* parent) : QWidget(parent), read_(read) { }

void MiniAppPage::refresh()
{
    if (read_)
        read_->read(true, {});
}

void MiniAppPage::runKeyed()
{
    if (!read_ || !isVisible())
        return;
    const QString key = read_->readKey();
    if (task_.moveTo(key) && !read_->hasRead(key))
        read_->read(false, task_.token());
}

CancellationToken MiniAppPage::pageToken(const QString& cursor)
{
    // Asking again for the same cursor is allowed here, unlike in newPageToken.
    paging_.moveTo(cursor);
    return paging_.token();
}

std::optional<CancellationToken> MiniAppPage::newPageToken(const QString& cursor)
{
    if (!paging_.moveTo(cursor))
        return std::nullopt;
    return paging_.token();
}

void MiniAppPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Drops the key held so far, so runKeyed sees even an unchanged key as new.
    task_.stop();
    runKeyed();
}

void MiniAppPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    task_.stop();
    paging_.stop();
}

} // namespace tessary
