/*
 * Checks the building blocks of reader pages against a real app state, then the phone number
 * formatter on its own. The fixture backs the state with an in-memory keychain and a settings file
 * in a temporary directory. Renaming the assistant through that state has to reach the buttons
 * that follow it, while the layout tests look at spacing, margins and width directly.
 */
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/base/USPhoneFormat.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Member order matters here: the state holds pointers to the settings and the keychain, so it is
// declared last and destroyed first. The directory comes before the settings because its path is
// used to open them.
struct ReaderBlocksTest : ::testing::Test {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> state;

    void SetUp() override
    {
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        state = std::make_unique<AppState>(services);
    }
};

TEST_F(ReaderBlocksTest, AskButtonFollowsTheAssistantsNameUnlessGivenATitle)
{
    int asked = 0;
    AskQuibbButton ask(assistantName(state.get()), std::nullopt, [&] { ++asked; });
    AskQuibbButton titled(assistantName(state.get()), QStringLiteral("Ask about this file"), {});
    // Both buttons follow the name, so the titled one is told of a change too and has to keep its
    // title regardless.
    for (AskQuibbButton* button : {&ask, &titled})
        followAssistantName(state.get(), button, [button](const QString& name) { button->setAssistantName(name); });
    EXPECT_EQ(ask.text(), QStringLiteral("Ask Quibb"));
    EXPECT_EQ(ask.accessibleName(), QStringLiteral("Ask Quibb"));

    // Changes a copy and hands it back, so the other preferences stay as they were.
    AssistantPreferences renamed = state->assistantPreferences();
    renamed.name = QStringLiteral("Juniper");
    state->setAssistantPreferences(renamed);
    EXPECT_EQ(ask.text(), QStringLiteral("Ask Juniper"));
    EXPECT_EQ(ask.accessibleName(), QStringLiteral("Ask Juniper"));
    EXPECT_EQ(titled.text(), QStringLiteral("Ask about this file"));
    EXPECT_EQ(titled.accessibleName(), QStringLiteral("Ask about this file"));

    ask.click();
    EXPECT_EQ(asked, 1);
    // Without an app state (a screen outside the shell) it uses the default name.
    EXPECT_EQ(AskQuibbButton(assistantName(nullptr), std::nullopt, {}).text(), QStringLiteral("Ask Quibb"));
    // A button that is gone is no longer told.
    {
        // The callback holds a reference to a button that dies with this scope. The rename below
        // would call into a destroyed object if following did not end with the button.
        AskQuibbButton gone(assistantName(state.get()), std::nullopt, {});
        followAssistantName(state.get(), &gone, [&gone](const QString& name) { gone.setAssistantName(name); });
    }
    renamed.name = QStringLiteral("Wren");
    state->setAssistantPreferences(renamed);
    EXPECT_EQ(ask.text(), QStringLiteral("Ask Wren"));
}

TEST_F(ReaderBlocksTest, SectionsFactsAndFootnotes)
{
    MiniAppSection untitled(std::nullopt, new QLabel(QStringLiteral("body")));
    // Without a title no inner section is built, so titled() is null and the body sits straight in
    // the layout.
    EXPECT_EQ(untitled.titled(), nullptr);
    EXPECT_EQ(untitled.findChildren<MiniDesignSection*>().size(), 0);
    EXPECT_EQ(untitled.layout()->spacing(), 16);

    MiniAppSection titled(QStringLiteral("Details"), new QLabel(QStringLiteral("body")));
    ASSERT_NE(titled.titled(), nullptr);

    MiniAppFact fact(QStringLiteral("From"), QStringLiteral("ada@example.com"));
    EXPECT_EQ(fact.layout()->contentsMargins(), QMargins(0, 4, 0, 4));

    MiniAppFootnote note(QStringLiteral("Shown as sent"));
    EXPECT_FALSE(note.centered());
    EXPECT_EQ(note.text(), QStringLiteral("Shown as sent"));
}

TEST_F(ReaderBlocksTest, ReaderPageNeverGrowsPastTheReaderWidth)
{
    MiniAppDetailPage page(MiniDesignPageLayout::reader);
    // Four hundred characters without a space give word wrap nowhere to break, so the label asks
    // for far more width than the column may take, and the 2400 pixel page has room to give it.
    auto* wide = new QLabel(QString(400, u'x'));
    wide->setWordWrap(true);
    page.column()->addWidget(wide);
    page.resize(2400, 800);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_LE(wide->width(), maximumWidth(MiniDesignPageLayout::reader));
    EXPECT_EQ(page.column()->spacing(), 28);
}

TEST(USPhoneFormat, OnlyPlusOneAndTenASCIIDigitsAreRewritten)
{
    // Only "+1" followed by ten digits, twelve characters in all, is rewritten: the 1 is dropped
    // and the rest is grouped 3-3-4. Everything else comes back unchanged. Full-width digits count
    // as digits for QChar::isDigit(), so the formatter has to test for ASCII itself.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"+15551234567", u"(555) 123-4567"},     {u"+1555123456", u"+1555123456"}, // eleven characters
        {u"+155512345678", u"+155512345678"}, // thirteen
        {u"15551234567", u"15551234567"}, // no plus sign
        {u"+442079460958", u"+442079460958"}, // another country
        {u"+1555123456O", u"+1555123456O"}, // letter O
        {u"+1555 234567", u"+1555 234567"}, // a space
        {u"+1５５５1234567", u"+1５５５1234567"}, // full-width digits
        {u"(555) 123-4567", u"(555) 123-4567"},   {u"", u""},
    };
    for (const auto& [input, shown] : cases)
        EXPECT_EQ(formatUSPhone(QString::fromUtf16(input)), QString::fromUtf16(shown))
            << QString::fromUtf16(input).toStdString();
}

} // namespace
