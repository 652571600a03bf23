/*
 * Condenses the wallet store and two read states into one snapshot, from which the screen's status
 * line and load outcome are derived. outcome() and statusText() both ask isUpdating() first and
 * failedParts() after it, so the two agree on what is pending and what failed. The snapshot
 * doesn't follow the store; a new one must be taken after a change.
 */
#include "TessaryCore/money/NativeWalletShell.h"

#include "TessaryCore/connectors/ConnectionsModels.h"

#include <unicode/listformatter.h>

#include <memory>
#include <vector>

namespace tessary {

QString formattedList(const QStringList& items, const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icu::Locale(name.c_str()), status));
    if (U_SUCCESS(status) && formatter) {
        std::vector<icu::UnicodeString> parts;
        parts.reserve(size_t(items.size()));
        // Both sides hold UTF-16, so the units are passed as they are and sizes count code units,
        // not characters.
        for (const QString& item : items)
            parts.emplace_back(reinterpret_cast<const UChar*>(item.utf16()), int32_t(item.size()));
        icu::UnicodeString out;
        formatter->format(parts.data(), int32_t(parts.size()), out, status);
        if (U_SUCCESS(status))
            return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    }
    // Reached when ICU has no formatter for the locale or formatting fails.
    return items.join(QStringLiteral(", "));
}

NativeWalletShell NativeWalletShell::of(const QString& tab, const NativeWalletStore& store, NativeLinkReadState balance,
                                        NativeLinkReadState money)
{
    // Filled by position: the order must follow the field declarations, and swapping two of the
    // neighbouring bools would still compile.
    return {tab,
            store.connection(),
            store.loading(),
            store.error().has_value(),
            store.purchaseError().has_value(),
            store.methodError().has_value(),
            balance,
            money};
}

bool NativeWalletShell::walletConnected() const
{
    return tab == u"wallet" && connection && connection->connected();
}

bool NativeWalletShell::isUpdating() const
{
    // The accounts tab depends on the money read alone; the wallet store's state is ignored there.
    if (tab == u"accounts")
        return moneyState == NativeLinkReadState::loading;
    // No connection and no error counts as updating, even before a load starts. The balance counts
    // only while the wallet is connected, because its state may otherwise stay at loading.
    return (!connection && !storeError) || storeLoading
           || (walletConnected() && balanceState == NativeLinkReadState::loading);
}

QStringList NativeWalletShell::failedParts() const
{
    QStringList parts;
    // Lost access shows as the access card, not as a failed part.
    if (tab != u"accounts" && storeError && (!connection || !needsReconnect(connection->status)))
        parts << QStringLiteral("Link");
    if (walletConnected() && balanceState == NativeLinkReadState::failed)
        parts << QStringLiteral("balance");
    if (tab == u"purchases" && purchaseError)
        parts << QStringLiteral("purchases");
    if (tab == u"wallet" && methodError)
        parts << QStringLiteral("payment methods");
    if (tab == u"accounts" && moneyState == NativeLinkReadState::failed)
        parts << QStringLiteral("accounts");
    return parts;
}

std::optional<MiniAppLoadVisit::Outcome> NativeWalletShell::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (isUpdating())
        return std::nullopt;
    // Lost access comes before the failed parts, so it is never reported as partial or error.
    if (connection && needsReconnect(connection->status))
        return Outcome::accessRequired;
    // Content is judged regardless of the tab. A purchases failure with a connection held gives
    // partial; an accounts failure with neither a connection nor ready money gives error.
    const bool content = connection.has_value() || moneyState == NativeLinkReadState::ready;
    if (!failedParts().isEmpty())
        return content ? Outcome::partial : Outcome::error;
    if (!content)
        return std::nullopt;
    return Outcome::ready;
}

QString NativeWalletShell::statusText(const QLocale& locale) const
{
    if (isUpdating())
        return QStringLiteral("Updating Link…");
    // With "Link" and "balance" failed, English reads "Couldn’t update Link and balance."
    const QStringList parts = failedParts();
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("Couldn’t update ") + formattedList(parts, locale) + u'.';
}

} // namespace tessary
