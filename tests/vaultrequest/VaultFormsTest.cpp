// The preset fields, the verification block and the date field: their rules, and the widgets offscreen.
#include "Tessary/features/vaultrequest/VaultrequestFeature.h"
#include "Tessary/features/vaultrequest/VaultrequestFeature.h"
#include "Tessary/features/vaultrequest/ui/NativeVaultRequestView.h"
#include "Tessary/features/vaultrequest/ui/NativeVerificationFields.h"
#include "Tessary/features/vaultrequest/NativeChatLinkLoader.h"
#include "Tessary/ui/miniapp/NativeDetailDateField.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "Tessary/ui/kit/MiniDesignAction.h"

#include "tests/support/ScopedLocale.h"
#include "tests/support/Wait.h"
#include "tests/vaultrequest/VaultRequestFixture.h"

#include "TessaryCore/base/UuidText.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;
using Endpoint = standin::VaultRequestModule::Endpoint;

namespace {

// The id is set to the label, so tests can look a field up as "Password"; labels must therefore be
// unique within one item. The default value is a present but empty string, not a missing one, and
// a null role becomes nullopt rather than an empty role.
NativeVaultField field(const char* label, const char* type = "text", bool concealed = false, const char* role = nullptr,
                       std::optional<QString> value = QString())
{
    // make() takes the value before the role, the reverse of this helper's own parameters.
    NativeVaultField f = NativeVaultField::make(QString::fromLatin1(label), QString::fromLatin1(type), concealed, value,
                                                role ? std::optional(QString::fromLatin1(role)) : std::nullopt);
    f.id = QString::fromLatin1(label); // readable ids
    return f;
}

// The kind stays "custom" even where a test lays the item out as a login or a card, because the
// layout is chosen by the template name passed to NativeVaultPresetLayout::of, not by this kind.
NativeVaultItem item(std::vector<NativeVaultField> fields)
{
    NativeVaultItem i;
    i.title = QStringLiteral("Item");
    i.kind = QStringLiteral("custom");
    i.fields = std::move(fields);
    return i;
}

} // namespace

TEST(NativeVaultPresetRules, LayoutOfRequestsAndTheEditor)
{
    const NativeVaultItem login =
        item({field("Website", "website", false, "website", QStringLiteral("https://acme.example.com")),
              field("Username", "text", false, "username"), field("Password", "text", true, "password")});
    auto l = NativeVaultPresetLayout::of(login, QStringLiteral("login"), true, false, false);
    EXPECT_TRUE(l.summary);
    EXPECT_EQ(l.summaryText, QStringLiteral("acme.example.com"));
    EXPECT_EQ(l.summaryButton, QStringLiteral("Edit"));
    EXPECT_FALSE(l.nameOnTop);
    EXPECT_FALSE(l.contextRows);
    // The website is left out of the main rows, since the summary line already stands for it.
    EXPECT_EQ(l.mainFields, (QStringList{"Username", "Password"}));
    // Only the last argument differs from the first call. Turning it on opens the context: the
    // name and the context rows appear, and the button that opened them now closes them, so it
    // reads "Done".
    l = NativeVaultPresetLayout::of(login, QStringLiteral("login"), true, false, true);
    EXPECT_TRUE(l.nameOnTop && l.contextRows);
    EXPECT_EQ(l.summaryButton, QStringLiteral("Done"));
    // A copy is emptied so that login keeps its website for the editor case further down.
    NativeVaultItem emptySite = login;
    emptySite.fields[0].value = QString();
    l = NativeVaultPresetLayout::of(emptySite, QStringLiteral("login"), true, false, false);
    // With no website there is nothing to sum up, so the name and context rows are open although
    // the last argument is false.
    EXPECT_TRUE(l.nameOnTop && l.contextRows);
    // The editor shows the website as an ordinary row, the name on top.
    l = NativeVaultPresetLayout::of(login, QStringLiteral("login"), false, false, false);
    EXPECT_FALSE(l.summary);
    EXPECT_TRUE(l.nameOnTop);
    EXPECT_EQ(l.mainFields, (QStringList{"Website", "Username", "Password"}));

    const NativeVaultItem membership =
        item({field("Program", "text", false, nullptr, QStringLiteral("Skyline")),
              field("Website", "website", false, "website", QStringLiteral("https://sky.example")), field("Number"),
              field("Expires", "date")});
    // "Program" carries no role and still counts as context for a membership. The summary joins
    // the context values in field order, with the website cut to its host.
    l = NativeVaultPresetLayout::of(membership, QStringLiteral("membership"), true, false, false);
    EXPECT_EQ(l.contextFields, (QStringList{"Program", "Website"}));
    EXPECT_EQ(l.summaryText, QStringLiteral("Skyline · sky.example"));
    EXPECT_EQ(l.disclosureFields, QStringList{"Expires"});
    // Here the date is the only field under the disclosure and the title names it; the card below
    // gets the general "More" instead.
    EXPECT_EQ(l.disclosureTitle, QStringLiteral("Expiration date"));

    const NativeVaultItem card = item(
        {field("Card number", "text", true, "card_number"), field("Billing", "address", false, "card_billing_address"),
         field("Network", "text", false, "card_network"), field("Last", "text", false, "card_last_four")});
    // Four fields go in, but the network and the last four digits turn up in neither the main list
    // nor the disclosure list. The name moves into the disclosure as well, so it must not also be
    // on top.
    l = NativeVaultPresetLayout::of(card, QStringLiteral("card"), true, false, false);
    EXPECT_EQ(l.mainFields, QStringList{"Card number"});
    EXPECT_EQ(l.disclosureFields, QStringList{"Billing"});
    EXPECT_EQ(l.disclosureTitle, QStringLiteral("More"));
    EXPECT_TRUE(l.nameInDisclosure);
    EXPECT_FALSE(l.nameOnTop);
    l = NativeVaultPresetLayout::of(item({field("Card number", "text", true, "card_number")}), QStringLiteral("card"),
                                    false, true, false);
    // This card has nothing but its number, and the editor form is asked for, so there is no
    // disclosure to hold the name and it goes back on top.
    EXPECT_TRUE(l.nameOnTop);
    EXPECT_FALSE(l.disclosure);
}

TEST(NativeVaultPresetRules, InputsAndWrites)
{
    // The second argument chooses the "Leave unchanged" placeholder and the third says whether the
    // value is revealed. The hints are tested bit by bit, so an input may carry further hints
    // without failing here.
    const auto number = NativeVaultFieldInput::of(field("Card number", "text", true, "card_number"), true, false);
    EXPECT_EQ(number.control, NativeVaultFieldInput::Control::secure);
    EXPECT_EQ(number.placeholder, QStringLiteral("Leave unchanged"));
    EXPECT_TRUE(number.hints & Qt::ImhDigitsOnly);
    EXPECT_TRUE(number.hints & Qt::ImhNoPredictiveText);
    EXPECT_EQ(number.revealLabel, QStringLiteral("Show Card number"));
    EXPECT_EQ(number.revealSymbol, QStringLiteral("eye"));
    EXPECT_EQ(number.accessibleIdentifier, QStringLiteral("vault-field-Card number"));
    // Revealing the same field changes its control from secure to plain text, and the symbol then
    // offers hiding.
    const auto shown = NativeVaultFieldInput::of(field("Card number", "text", true, "card_number"), false, true);
    EXPECT_EQ(shown.control, NativeVaultFieldInput::Control::text);
    EXPECT_EQ(shown.revealSymbol, QStringLiteral("eye.slash"));
    EXPECT_TRUE(NativeVaultFieldInput::of(field("Site", "website"), false, false).hints & Qt::ImhUrlCharactersOnly);
    EXPECT_EQ(NativeVaultFieldInput::of(field("Expiry", "text", false, "card_expiry"), false, false).placeholder,
              QStringLiteral("MM/YY"));
    EXPECT_EQ(NativeVaultFieldInput::of(field("When", "date"), false, false).control,
              NativeVaultFieldInput::Control::date);

    // The password starts with a value so that the next write can be seen to take it away.
    NativeVaultItem draft = item({field("Password", "text", true, "password", QStringLiteral("old")), field("Note")});
    NativeVaultPresetValues::write(draft, QStringLiteral("Password"), QString(), true);
    // This tests that the optional holds nothing, not that the string is empty. An empty write
    // with the last argument true means "leave unchanged" for a concealed field, while the same
    // write to the plain note below stores a present, empty string that clears it.
    EXPECT_FALSE(draft.fields[0].value);
    NativeVaultPresetValues::write(draft, QStringLiteral("Note"), QString(), true);
    EXPECT_EQ(draft.fields[1].value, QString());
    NativeVaultPresetValues::write(draft, QStringLiteral("Note"), QString(5000, u'a'), false);
    // 4096 characters is the most a field value keeps; the rest of the 5000 is cut off.
    EXPECT_EQ(draft.fields[1].value->size(), 4096);
    // Characters as the user sees them: an accented letter of two code points counts once.
    const QString accented = QStringLiteral("e\u0301");
    NativeVaultPresetValues::write(draft, QStringLiteral("Note"), accented.repeated(5000), false);
    // The text has 5000 characters in 10000 UTF-16 units. The cut comes after 4096 characters,
    // which leaves 4096 × 2 = 8192 units, and no letter loses its accent.
    EXPECT_EQ(draft.fields[1].value->size(), 8192);
    NativeVaultPresetValues::write(draft, QStringLiteral("Gone"), QStringLiteral("x"), false);
    // Writing to an id the item lacks must not create a field: had it done so, read would return
    // "x". For an unknown id read gives an empty string.
    EXPECT_EQ(NativeVaultPresetValues::read(draft, QStringLiteral("Gone")), QString());
}

TEST(NativeVaultPresetFields, RevealsAndHidesAgainInTheBackground)
{
    NativeVaultItem draft =
        item({field("Username", "text", false, "username"), field("Password", "text", true, "password")});
    // The widget works on the draft through this getter and setter, which capture it by reference.
    // The draft is declared first so that it outlives the widget.
    NativeVaultPresetFields fields({[&] { return draft; }, [&](const NativeVaultItem& d) { draft = d; }},
                                   QStringLiteral("login"), false, false);
    fields.show();
    auto* password = qobject_cast<QLineEdit*>(fields.input(QStringLiteral("Password")));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("pw"));
    // setText does not emit textEdited, which Qt keeps for changes made by the user, so the test
    // emits it by hand to make the edit reach the draft.
    emit password->textEdited(QStringLiteral("pw"));
    EXPECT_EQ(draft.fields[1].value, QStringLiteral("pw"));
    fields.toggleShown(QStringLiteral("Password"));
    // The input is fetched again after the toggle instead of reusing the earlier pointer, so the
    // test holds whether the row is changed in place or rebuilt. What was typed must survive
    // either way.
    auto* revealed = qobject_cast<QLineEdit*>(fields.input(QStringLiteral("Password")));
    ASSERT_TRUE(revealed);
    EXPECT_EQ(revealed->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(revealed->text(), QStringLiteral("pw"));
    // Hiding empties the set of shown fields and also puts the input back to password echo; both
    // are checked because one could change without the other.
    fields.hideSecrets();
    EXPECT_TRUE(fields.shown().isEmpty());
    EXPECT_EQ(qobject_cast<QLineEdit*>(fields.input(QStringLiteral("Password")))->echoMode(), QLineEdit::Password);
    // Pasting too much: the field keeps what the draft kept.
    auto* username = qobject_cast<QLineEdit*>(fields.input(QStringLiteral("Username")));
    username->setText(QString(5000, u'x'));
    emit username->textEdited(username->text());
    // The draft cuts the value to 4096 characters, and the field must then show that same text;
    // otherwise the user would see 904 characters that are not stored.
    EXPECT_EQ(username->text().size(), 4096);
    // The name row is not cut.
    ASSERT_TRUE(fields.nameInput());
    fields.nameInput()->setText(QString(5000, u'n'));
    emit fields.nameInput()->textEdited(fields.nameInput()->text());
    EXPECT_EQ(draft.title.size(), 5000);
}

TEST(NativeVerificationRules, HostLengthAndIcon)
{
    EXPECT_EQ(NativeVerificationRules::siteHost(QStringLiteral("https://bank.example.com/sign-in")),
              QStringLiteral("bank.example.com"));
    // Without a scheme the text yields no host, so a bare domain counts as having no site.
    EXPECT_EQ(NativeVerificationRules::siteHost(QStringLiteral("bank.example.com")), QString());
    // The separators in the host are percent-encoded: "&" becomes %26, "=" becomes %3D and "+"
    // becomes %2B. Left as they are, "&" would start a second query parameter and "+" could be
    // read as a space.
    EXPECT_EQ(NativeVerificationRules::faviconPath(QStringLiteral("a&b=c+d.example")),
              QStringLiteral("/api/v1/vault/favicon?domain=a%26b%3Dc%2Bd.example"));
    EXPECT_EQ(NativeVerificationRules::capped(QStringLiteral("12345678"), 6), QStringLiteral("123456"));
    // A length of zero keeps nothing; it does not mean "no limit". A missing length does not mean
    // that either: the next check shows a ceiling of 128.
    EXPECT_EQ(NativeVerificationRules::capped(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(NativeVerificationRules::capped(QString(200, u'1'), std::nullopt).size(), 128);
    // Each emoji takes two UTF-16 units. Counting characters keeps two whole ones, four units in
    // all, where counting units would keep only the first.
    EXPECT_EQ(NativeVerificationRules::capped(QStringLiteral("😀😀😀"), 2), QStringLiteral("😀😀"));
    EXPECT_EQ(NativeVerificationRules::tracking(6), 6);
    EXPECT_EQ(NativeVerificationRules::tracking(9), 0);
    EXPECT_EQ(NativeVerificationRules::tracking(std::nullopt), 0);
    EXPECT_TRUE(NativeVerificationRules::numeric(QStringLiteral("numeric")));
    // The input mode is matched exactly, capitals included.
    EXPECT_FALSE(NativeVerificationRules::numeric(QStringLiteral("Numeric")));
}

TEST(NativeDetailDateField, TitlesEditorAndRemove)
{
    // The month name and the order of day and year in a title depend on the locale, so it is set
    // before the first title is made.
    test::ScopedLocale locale("en_US");
    EXPECT_EQ(NativeDetailDateField::title(QString()), QStringLiteral("Choose date"));
    EXPECT_EQ(NativeDetailDateField::title(QStringLiteral("2024-01-05")), QStringLiteral("Jan 5, 2024"));
    // Text that is not a strict, real date is shown as it stands: February 2024 has 29 days, so
    // the 30th does not exist, and "2024-1-5" lacks the leading zeros.
    for (const char* odd : {"2024-02-30", "2024-1-5", "soon"})
        EXPECT_EQ(NativeDetailDateField::title(QString::fromLatin1(odd)), QString::fromLatin1(odd));
    EXPECT_EQ(NativeDetailDateField::accessibleLabel(QStringLiteral("2024-01-05")),
              QStringLiteral("Change date, 2024-01-05"));

    // A birthday without a year opens in 2000, which is a leap year, so February 29 is a valid day
    // there.
    EXPECT_EQ(NativeDateEditorRules::startDate(NativeContactBirthday{2, 29, std::nullopt}, std::nullopt),
              QDate(2000, 2, 29));
    EXPECT_EQ(NativeDateEditorRules::startDate(std::nullopt, std::nullopt), QDate(2000, 1, 1));
    // An impossible month and day drop the whole birthday, its year included, and the editor
    // starts where it would with no birthday at all.
    EXPECT_EQ(NativeDateEditorRules::startDate(NativeContactBirthday{99, 99, 1}, std::nullopt), QDate(2000, 1, 1));
    // The first argument forces the year on. Without it, a birthday that has no year opens with
    // the year off.
    EXPECT_FALSE(NativeDateEditorRules::includeYear(false, NativeContactBirthday{2, 29, std::nullopt}));
    EXPECT_TRUE(NativeDateEditorRules::includeYear(true, NativeContactBirthday{2, 29, std::nullopt}));
    // With the year off, 2000 was only a carrier for the month and day and must not end up in the
    // result.
    EXPECT_EQ(NativeDateEditorRules::result(QDate(2000, 2, 29), false), (NativeContactBirthday{2, 29, std::nullopt}));
    EXPECT_EQ(NativeDateEditorRules::footer(QStringLiteral("Birthday"), true),
              QStringLiteral("Your date of birth includes the year."));
    EXPECT_EQ(NativeDateEditorRules::footer(QStringLiteral("Birthday"), false),
              QStringLiteral("Turn off Include year to save only the month and day."));
    EXPECT_EQ(NativeDateEditorRules::footer(QStringLiteral("Date"), false),
              QStringLiteral("Choose a date, then tap Done."));
    EXPECT_EQ(NativeDateEditorRules::sheetHeight(true), 240);

    QString value;
    NativeDetailDateField dateField({[&] { return value; }, [&](const QString& v) { value = v; }});
    dateField.show();
    dateField.choose();
    ASSERT_TRUE(dateField.editor());
    // An empty date field opens on today, unlike the birthday rule above, which falls back to the
    // first day of 2000.
    EXPECT_EQ(dateField.editor()->date(), QDate::currentDate());
    EXPECT_TRUE(dateField.editor()->includeYear());
    dateField.editor()->setDate(QDate(2024, 1, 5));
    // Saving writes through the setter in the zero-padded form that title() can parse; removing
    // writes an empty string through the same setter.
    dateField.editor()->save();
    EXPECT_EQ(value, QStringLiteral("2024-01-05"));
    dateField.remove();
    EXPECT_EQ(value, QString());

    int saved = 0;
    NativeDateEditor cancelled(QStringLiteral("Birthday"), std::nullopt, false, std::nullopt,
                               [&](const NativeContactBirthday&) { ++saved; });
    // Rejecting the editor must not run the save callback. The counter is declared before the
    // editor because the callback captures it by reference.
    cancelled.reject();
    EXPECT_EQ(saved, 0);
}

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class VaultForms : public test::VaultRequestFixture { };

} // namespace

TEST_F(VaultForms, TheCodeBlockLoadsTheSiteIconWithoutTheSession)
{
    NativeVerificationRequest request;
    request.website = QStringLiteral("https://bank.example.com/login");
    request.source = QStringLiteral("sms");
    request.inputMode = QStringLiteral("numeric");
    request.length = 6;
    QString code;
    NativeVerificationFields fields(request, AppEnvironment::staging,
                                    {[&] { return code; }, [&](const QString& c) { code = c; }},
                                    VaultrequestFeature::siteIcons(*client));
    fields.show();
    // The icon arrives over an asynchronous request, so the test waits for it, with a generous
    // limit, before it counts what the server was asked.
    ASSERT_TRUE(test::waitUntil([&] { return fields.hasFavicon(); }, 30000));
    ASSERT_EQ(vault().faviconDomains().size(), 1u);
    // The server gets the host alone; the "/login" path of the website is not sent with the icon
    // request.
    EXPECT_EQ(vault().faviconDomains()[0], QStringLiteral("bank.example.com"));
    EXPECT_TRUE(fields.codeField()->inputMethodHints() & Qt::ImhDigitsOnly);
    fields.codeField()->setText(QStringLiteral("12345678"));
    emit fields.codeField()->textEdited(fields.codeField()->text());
    // Eight digits are typed for a code of length six. Both the bound value and the visible text
    // must be cut, or the user would see digits that are not sent.
    EXPECT_EQ(code, QStringLiteral("123456"));
    EXPECT_EQ(fields.codeField()->text(), QStringLiteral("123456"));

    // A bare domain, or a host with "&", "=" or "+" (which no address parses to), asks for no icon.
    for (const char* website : {"bank.example.com", "https://a&b=c+d.example/login"}) {
        request.website = QString::fromLatin1(website);
        NativeVerificationFields bare(request, AppEnvironment::staging,
                                      {[&] { return code; }, [&](const QString& c) { code = c; }},
                                      VaultrequestFeature::siteIcons(*client));
        bare.show();
        // One turn of the event loop gives a wrongly started icon request the chance to go out
        // before the count after the loop is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(bare.host(), QString()) << website;
        EXPECT_FALSE(bare.hasFavicon());
    }
    EXPECT_EQ(vault().faviconDomains().size(), 1u);
    // Were such a host given, it would stay one parameter's value: nothing is added or changed.
    test::runTask(client->request(NativeVerificationRules::faviconPath(QStringLiteral("a&b=c+d.example")),
                                  AppEnvironment::staging, std::nullopt));
    // The count is asserted before the second entry is read, as indexing past the end would be
    // undefined.
    ASSERT_EQ(vault().faviconDomains().size(), 2u);
    EXPECT_EQ(vault().faviconDomains()[1], QStringLiteral("a&b=c+d.example"));
}

TEST_F(VaultForms, TheFormCoversItselfAndWipesSecretsInTheBackground)
{
    auto& login = vault().addLogin();
    bool dismissed = false;
    std::unique_ptr<NativeVaultRequestView> form(
        VaultrequestFeature::requestForm(linkOf(login), *client, [&] { dismissed = true; }));
    NativeVaultRequestView& view = *form;
    view.resize(640, 720);
    view.show();
    // The preset fields are null until the form's content has loaded, so nothing may touch them
    // before this wait ends.
    ASSERT_TRUE(test::waitUntil([&] { return view.presetFields() != nullptr; }));
    // Typed as a user types: a click into the field, then keys.
    auto* username = qobject_cast<QLineEdit*>(view.presetFields()->input(view.screen().draft().fields[1].id));
    ASSERT_TRUE(username);
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(test::waitUntil([&] { return username->isVisible() && !username->visibleRegion().isEmpty(); }));
    QTest::mouseClick(username, Qt::LeftButton);
    // Focus follows the platform's activation, which a loaded machine may deliver a little later.
    EXPECT_TRUE(test::waitUntil([&] { return username->hasFocus(); }, 5000));
    QTest::keyClicks(username, QStringLiteral("ada"));
    EXPECT_EQ(view.screen().draft().fields[1].value, QStringLiteral("ada"));
    EXPECT_EQ(username->text(), QStringLiteral("ada"));
    // The draft is changed as a whole: copy it, edit the copy, set it back. Here field 1 is the
    // username and field 2 the password.
    NativeVaultItem draft = view.screen().draft();
    draft.fields[2].value = QStringLiteral("pw");
    view.screen().setDraft(draft);
    EXPECT_TRUE(view.action()->isEnabled());
    // Inactive only covers the form and keeps what was typed; the background step that follows is
    // the one that wipes.
    view.setScenePhase(ScenePhase::inactive);
    EXPECT_TRUE(view.covered());
    EXPECT_EQ(view.screen().draft().fields[2].value, QStringLiteral("pw"));
    view.setScenePhase(ScenePhase::background);
    EXPECT_FALSE(view.screen().draft().fields[2].value);
    // The plain username goes too, not just the concealed password. Both values become absent
    // rather than empty strings.
    EXPECT_FALSE(view.screen().draft().fields[1].value);
    view.setScenePhase(ScenePhase::active);
    EXPECT_FALSE(view.covered());
    // Coming back uncovers the form but does not restore the values, so the action is disabled
    // until they are entered again.
    EXPECT_FALSE(view.action()->isEnabled());
    EXPECT_FALSE(dismissed);
}

TEST_F(VaultForms, EscapeClosesTheFormButNotWhileItSends)
{
    auto& login = vault().addLogin();
    int dismissed = 0;
    std::unique_ptr<NativeVaultRequestView> form(
        VaultrequestFeature::requestForm(linkOf(login), *client, [&] { ++dismissed; }));
    NativeVaultRequestView& view = *form;
    view.resize(640, 720);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.presetFields() != nullptr; }));
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    NativeVaultItem draft = view.screen().draft();
    draft.fields[1].value = QStringLiteral("ada");
    draft.fields[2].value = QStringLiteral("pw");
    view.screen().setDraft(draft);
    // The input is looked up after the draft has been set, by the id of the field in that draft.
    auto* password = view.presetFields()->input(draft.fields[2].id);
    // A widget added to a shown form is shown and laid out on later turns of the event loop; a click lands
    // where the field is drawn.
    ASSERT_TRUE(test::waitUntil([&] { return password->isVisible() && !password->visibleRegion().isEmpty(); }));
    QTest::mouseClick(password, Qt::LeftButton);
    // Focus follows the platform's activation, which a loaded machine may deliver a little later.
    ASSERT_TRUE(test::waitUntil([&] { return password->hasFocus(); }, 5000));

    QTest::mouseClick(view.action(), Qt::LeftButton);
    // Busy is checked straight after the click, with no wait: the form must count as sending
    // before the event loop runs again, or an Escape at that moment could still close it.
    ASSERT_TRUE(view.screen().busy());
    // The field that had the focus is disabled now; the keyboard stays with the form.
    ASSERT_TRUE(view.isAncestorOf(QApplication::focusWidget()) || view.hasFocus());
    // The key goes to whichever widget has the focus, as a real key press would, so this also
    // covers its way from there to the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 0) << "a submission in flight is not left";

    ASSERT_TRUE(test::waitUntil([&] { return !view.screen().busy(); }));
    // The focus is read again, since enabling and disabling the fields during the submission may
    // have moved it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && (focused == &view || view.isAncestorOf(focused)));
    QTest::keyClick(focused, Qt::Key_Escape);
    // The count goes from 0 to 1 through this Escape alone, so the end of the submission must not
    // have called the dismiss callback itself.
    EXPECT_EQ(dismissed, 1);
}

TEST_F(VaultForms, ChatCardsPreviewWithoutTheTokenAndOnlyWhole)
{
    auto& record = vault().addLogin();
    QString upper = standin::VaultRequestModule::linkOf(record);
    // The link's id is put in capitals to show that the card is still recognised and that its base
    // path uses the lower-case form.
    upper.replace(uuidLower(record.id), uuidLower(record.id).toUpper());
    const auto card = NativeChatLinkCard::of(QUrl(upper));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->basePath, QStringLiteral("/api/v1/vault/requests/") + uuidLower(record.id));
    const auto preview = test::runTask(loadChatLinkPreview(*client, *card, {}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title, QStringLiteral("Save your Acme login"));
    EXPECT_FALSE(preview->image.isNull());
    // Looks through every request the server has recorded so far, target and body alike, for the
    // record's token.
    for (const auto& r : server->requests())
        EXPECT_FALSE(r.target.contains(record.token.toUtf8()) || r.body.contains(record.token.toUtf8()))
            << r.target.constData();

    // The title loads but the picture does not: no card at all.
    vault().script({Endpoint::image, 500, ""});
    EXPECT_FALSE(test::runTask(loadChatLinkPreview(*client, *card, {})));
    // A 200 answer is not enough: bytes that do not decode as a picture count as a failed picture,
    // and the card is dropped.
    vault().script({Endpoint::image, 200, "not a picture"});
    EXPECT_FALSE(test::runTask(loadChatLinkPreview(*client, *card, {})));
    // A preview without a title fails the card, while the next script shows that a title that is
    // present but empty is accepted.
    vault().script({Endpoint::preview, 200, R"({"name":"no title"})"});
    EXPECT_FALSE(test::runTask(loadChatLinkPreview(*client, *card, {})));
    vault().script({Endpoint::preview, 200, R"({"title":""})"});
    // This load needs a good picture, so the bad one scripted above must no longer be in force; a
    // script is set anew before each check that needs it.
    const auto untitled = test::runTask(loadChatLinkPreview(*client, *card, {}));
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->title, QString());

    const auto setup = NativeChatLinkCard::of(QUrl(QStringLiteral("https://staging-app.tessary.app/setup/monday")));
    ASSERT_TRUE(setup);
    const auto setupPreview = test::runTask(loadChatLinkPreview(*client, *setup, {}));
    ASSERT_TRUE(setupPreview);
    EXPECT_EQ(setupPreview->title, QStringLiteral("Connect Monday"));

    // With no width offered the card is 280 wide; an offered 320 is taken as it is.
    EXPECT_EQ(NativeChatLinkPreview::width(std::nullopt), 280);
    EXPECT_EQ(NativeChatLinkPreview::width(320), 320);
    // Subtracting one lets equal heights pass: the wider card may be as tall as the narrow one but
    // not a full unit shorter.
    EXPECT_GT(setupPreview->height(320), setupPreview->height(280) - 1);
}
