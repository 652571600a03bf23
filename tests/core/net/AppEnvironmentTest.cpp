/*
 * Checks the three environments: their raw and display names, and the base URL each one gives.
 * Production keeps its fixed address, while local and staging first look at an environment
 * variable and fall back to a built-in address when it is unset or does not parse. Tests that
 * change variables use a fixture that puts the local one back, since the environment is shared by
 * the whole process.
 */
#include "TessaryCore/net/AppEnvironment.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <unordered_set>

using namespace tessary;

namespace {

// Restores the variable whatever the test did with it.
class AppEnvironmentLocal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whether the variable was set is kept apart from its value, because qgetenv gives an
        // empty array both for an unset variable and for an empty one.
        wasSet_ = qEnvironmentVariableIsSet(AppEnvironment::localBaseURLVariable);
        saved_ = qgetenv(AppEnvironment::localBaseURLVariable);
    }
    void TearDown() override
    {
        if (wasSet_)
            qputenv(AppEnvironment::localBaseURLVariable, saved_);
        else
            qunsetenv(AppEnvironment::localBaseURLVariable);
    }

private:
    bool wasSet_ = false;
    QByteArray saved_;
};

TEST(AppEnvironment, RawValuesAndNames)
{
    EXPECT_EQ(AppEnvironment::fromRawValue(u"production"), AppEnvironment(AppEnvironment::production));
    EXPECT_EQ(AppEnvironment::fromRawValue(u"local"), AppEnvironment(AppEnvironment::local));
    // Only the exact lower-case word is accepted: no trimming, no case folding, no abbreviation.
    for (const char16_t* bad : {u"Production", u" production", u"prod", u"", u"STAGING"})
        EXPECT_FALSE(AppEnvironment::fromRawValue(bad).has_value()) << QString::fromUtf16(bad).toStdString();

    const auto all = AppEnvironment::allCases();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front(), AppEnvironment::local);
    EXPECT_EQ(all.back(), AppEnvironment::production);
    const QStringList raws{"local", "staging", "production"};
    const QStringList names{"Local", "Staging", "Production"};
    // Three distinct entries in the set show that the hash and equality of the values agree with
    // each other.
    std::unordered_set<AppEnvironment> seen;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), raws[qsizetype(i)]);
        EXPECT_EQ(all[i].displayName(), names[qsizetype(i)]);
        EXPECT_EQ(AppEnvironment::fromRawValue(all[i].rawValue()), all[i]);
        seen.insert(all[i]);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(AppEnvironment, FixedAddressesHaveTheirShape)
{
    for (AppEnvironment env : {AppEnvironment(AppEnvironment::production), AppEnvironment(AppEnvironment::staging)}) {
        const QUrl url = env.baseURL();
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_FALSE(url.host().isEmpty());
        // The fixed addresses are bare origins, with neither a path nor a closing slash.
        EXPECT_TRUE(url.path().isEmpty());
        EXPECT_FALSE(url.toString().endsWith('/'));
    }
    const QUrl dev(QString::fromLatin1(AppEnvironment::localDevelopmentBaseURL));
    EXPECT_EQ(dev.scheme(), "http");
    EXPECT_EQ(dev.port(), 8000);
    EXPECT_TRUE(dev.path().isEmpty());
}

TEST_F(AppEnvironmentLocal, LocalReadsTheVariableEachTime)
{
    const QUrl dev(QString::fromLatin1(AppEnvironment::localDevelopmentBaseURL));
    // One value is asked again after each change to the variable, so an address remembered from an
    // earlier call would fail here.
    const AppEnvironment local = AppEnvironment::local;

    qunsetenv(AppEnvironment::localBaseURLVariable);
    EXPECT_EQ(local.baseURL(), dev);

    qputenv(AppEnvironment::localBaseURLVariable, "http://127.0.0.1:41234/api");
    EXPECT_EQ(local.baseURL().toString(), "http://127.0.0.1:41234/api");
    // The local variable has no effect on production.
    EXPECT_EQ(AppEnvironment(AppEnvironment::production).baseURL().toString(), AppEnvironment::productionBaseURL);

    // Set but empty is treated like unset.
    qputenv(AppEnvironment::localBaseURLVariable, "");
    EXPECT_EQ(local.baseURL(), dev);

    // Used without trimming: blanks make it unparseable.
    for (const char* bad : {"http://exa mple.com", " http://127.0.0.1:41234", "http://[::1"}) {
        // A space in the host, a leading space and an unclosed IPv6 bracket each lead back to the
        // development address instead of an invalid URL.
        qputenv(AppEnvironment::localBaseURLVariable, bad);
        EXPECT_EQ(local.baseURL(), dev) << bad;
    }
}

} // namespace

namespace {

TEST_F(AppEnvironmentLocal, StagingTakesItsDeploymentSetting)
{
    const AppEnvironment staging = AppEnvironment::staging;
    qunsetenv(AppEnvironment::stagingBaseURLVariable);
    EXPECT_EQ(staging.baseURL().toString(), AppEnvironment::stagingBaseURL);
    // A valid setting replaces the built-in staging address, and production again stays as it was.
    qputenv(AppEnvironment::stagingBaseURLVariable, "https://127.0.0.1:8443");
    EXPECT_EQ(staging.baseURL().toString(), "https://127.0.0.1:8443");
    EXPECT_EQ(AppEnvironment(AppEnvironment::production).baseURL().toString(), AppEnvironment::productionBaseURL);
    // A setting that does not parse is passed over in favour of the built-in staging address.
    qputenv(AppEnvironment::stagingBaseURLVariable, "http://[::1");
    EXPECT_EQ(staging.baseURL().toString(), AppEnvironment::stagingBaseURL);
    qunsetenv(AppEnvironment::stagingBaseURLVariable);
}

} // namespace
