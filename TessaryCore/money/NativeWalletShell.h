#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <QLocale>
#include <QStringList>

#include <optional>

namespace tessary {

// What the Link screen's status line and load outcome read: the tab, the wallet store's state and
// the read states of the balance card and the money screen.
struct NativeWalletShell {
    QString tab = QStringLiteral("wallet"); // "wallet", "purchases" or "accounts"
    std::optional<NativeWalletConnection> connection;
    bool storeLoading = false;
    bool storeError = false;
    bool purchaseError = false;
    bool methodError = false;
    NativeLinkReadState balanceState = NativeLinkReadState::loading;
    NativeLinkReadState moneyState = NativeLinkReadState::loading;

    static NativeWalletShell of(const QString& tab, const NativeWalletStore& store, NativeLinkReadState balance,
                                NativeLinkReadState money);

    // The wallet tab with a connection that grants payment access.
    bool walletConnected() const;
    bool isUpdating() const;
    // "Link", "balance", "purchases", "payment methods", "accounts", in that order.
    QStringList failedParts() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    // "Updating Link…", or "Couldn’t update " and the parts as a list; empty without a line.
    QString statusText(const QLocale& locale = QLocale()) const;
};

// Names joined as the locale writes a list ("Link, balance, and purchases" in English).
QString formattedList(const QStringList& items, const QLocale& locale = QLocale());

} // namespace tessary
