/*
 * Starts an entry screen's read when a token exists; a repeat raises the revision, so its key
 * differs even with the same token.
 */
#include "Tessary/features/worktools/WorkToolScreen.h"

namespace tessary {

void WorkToolEntryScreen::retry()
{
    ++revision_;
    runKeyed();
}

QString WorkToolEntryScreen::readKey() const
{
    return session().tokenText() + u':' + QString::number(revision_);
}

void WorkToolEntryScreen::read(bool again, CancellationToken cancel)
{
    if (again)
        retry();
    else if (const auto token = session().token())
        startLoad(*token, std::move(cancel));
}

} // namespace tessary
