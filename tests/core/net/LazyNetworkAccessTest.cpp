#include "TessaryCore/net/LazyNetworkAccess.h"

#include <gtest/gtest.h>

using namespace tessary;

// Nothing is made before the first request needs it; the set-up runs once, on the manager made or handed in.
TEST(LazyNetworkAccess, MakesItsManagerAtFirstUseAndSetsItUpOnce)
{
    int setUps = 0;
    const auto setUp = [&](QNetworkAccessManager& manager) {
        ++setUps;
        manager.setTransferTimeout(1234);
    };
    LazyNetworkAccess made(setUp);
    EXPECT_EQ(made.existing(), nullptr);
    EXPECT_EQ(setUps, 0);
    QNetworkAccessManager& first = made.manager();
    EXPECT_EQ(&made.manager(), &first);
    EXPECT_EQ(made.existing(), &first);
    EXPECT_EQ(made.shared().get(), &first);
    EXPECT_EQ(first.transferTimeout(), 1234);
    EXPECT_EQ(setUps, 1);

    auto given = std::make_shared<QNetworkAccessManager>();
    LazyNetworkAccess handedIn(setUp, given);
    EXPECT_EQ(handedIn.existing(), nullptr) << "not set up yet";
    EXPECT_EQ(&handedIn.manager(), given.get());
    EXPECT_EQ(given->transferTimeout(), 1234);
    EXPECT_EQ(setUps, 2);
}
