#include "Tessary/features/money/QuickBooksScreen.h"

namespace tessary {

QuickBooksScreen::QuickBooksScreen(ConnectionsClient& client, NativeConnectionStore& connections,
                                   std::function<std::optional<QString>()> token, QObject* parent)
    : MiniAppScreen(parent), token_(token), store_(client, connections, std::move(token))
{
}

QString QuickBooksScreen::readKey() const
{
    return token_ ? token_().value_or(QString()) : QString();
}

bool QuickBooksScreen::hasRead(const QString&) const
{
    // The status may have moved on the connection page or in the browser: every appearance checks it.
    return false;
}

void QuickBooksScreen::read(bool, CancellationToken cancel)
{
    store_.load(std::move(cancel));
}

} // namespace tessary
