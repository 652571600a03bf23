/*
 * Builds the vault's pages on the real client and the loopback server, works them by clicks, typed
 * text and keys, and checks what the widgets show, what the models hold and what the server kept.
 * The desktop and the camera are replaced by a recording pasteboard and scripted sources, and a
 * manual clock is shared by the pasteboard, the scanner and the session. Requests finish on the
 * event loop, so a test waits with waitUntil before it reads their result, while time for those
 * services passes when the test moves the clock. The plain tests at the end check the scanner's
 * result mapping and the card's face from values alone.
 */
#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultCardPreview.h"
#include "Tessary/features/vault/ui/NativeVaultContactPicker.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/features/vault/ui/VaultEditorOptions.h"
#include "Tessary/features/vault/ui/VaultEditorPage.h"
#include "Tessary/features/vault/ui/NativeVaultFieldView.h"
#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/platform/SensitivePasteboard.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/vault/NativeVaultCard.h"
#include "tests/cardscan/CardScanFixtures.h"
#include "tests/cardscan/ScriptedCamera.h"
#include "tests/support/ModelMirror.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/Wait.h"
#include "tests/vault/VaultFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <set>

namespace tessary::test {
namespace {

using standin::VaultModule;

// Holds one session and one page over it. The services given to the session point at members of
// this fixture or read them when called, so a test changes a member such as cards or the camera's
// state first and then triggers the action that reads it.
class VaultScreen : public VaultFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the client and the token used below are made there.
        VaultFixture::SetUp();
        VaultSession::Services services;
        // A plain pointer: the fixture keeps ownership of the client, so the session has to be
        // gone before the base fixture ends.
        services.client = vault.get();
        services.pasteboard = &secrets;
        // Reads the flag at the moment of the check, so a test can withdraw card access halfway
        // through.
        services.cardsAllowed = [this](QString) -> QCoro::Task<bool> { co_return cards; };
        // A new source is made for a scan, but the sources share the state held in the fixture, so
        // what a test sets there reaches a scanner that does not exist yet.
        services.scanner.makeSource = [this] { return std::make_unique<ScriptedCamera>(camera); };
        services.scanner.makeRecognizer = [this] { return std::make_unique<ScriptedRecognizer>(recognition); };
        services.scanner.clock = &clock;
        // Today is fixed at June 2025, so an expiry such as 05/25 stays last month's whenever the
        // tests run.
        services.scanner.today = [] { return YearMonth{2025, 6}; };
        services.clock = &clock;
        // Stands in for the contact search. It counts its calls, filters by name without regard to
        // case, and has rows at offset 0 alone, so a further page is empty.
        services.savedContacts = [this](QString, QString query, int offset) -> QCoro::Task<NativeContactPage> {
            ++contactRequests;
            NativeContactPage page;
            if (offset == 0)
                for (const char* name : {"Grace Hopper", "Ada Lovelace"}) {
                    NativeContact contact;
                    // The id follows from the name: "Grace Hopper" becomes "grace-hopper", which a
                    // later test expects in the draft.
                    contact.id = QString::fromLatin1(name).toLower().replace(u' ', u'-');
                    contact.fields.name = QString::fromLatin1(name);
                    contact.fields.company = QStringLiteral("Navy");
                    if (contact.fields.name.contains(query, Qt::CaseInsensitive))
                        page.contacts.push_back(contact);
                }
            co_return page;
        };
        session = std::make_unique<VaultSession>(token, std::move(services));
        view = std::unique_ptr<NativeVaultView>(VaultListScreen::page(*session));
        view->resize(820, 700);
        view->show();
        // The tests start from a loaded list. When a fatal check fails in SetUp, the test's body
        // is skipped, so no test runs on an empty page.
        ASSERT_TRUE(waitUntil([&] { return !view->loading() && !view->items().empty(); }));
    }
    void TearDown() override
    {
        // The page was built on the session and the session uses the client, so they go in that
        // order, before the base fixture takes down what they stand on.
        view.reset();
        session.reset();
        VaultFixture::TearDown();
    }
    // Finds a row by the title as shown. The number holds for the current search, filter and
    // sorting only, so it is looked up right before use; -1 means that the title is not listed.
    int rowTitled(const QString& title) const
    {
        for (int r = 0; r < view->model().rowCount(); ++r)
            if (view->model().index(r).data(Qt::DisplayRole).toString() == title)
                return r;
        return -1;
    }
    // Needs an open item page. It goes through the labels inside each field row and returns the
    // first row holding that exact text, or null, so callers assert the result before they use it.
    NativeVaultFieldView* rowLabelled(const QString& label) const
    {
        for (auto* row : view->detail()->rows())
            for (auto* l : row->findChildren<QLabel*>())
                if (l->text() == label)
                    return row;
        return nullptr;
    }
    // Types into the editor's form row of the field with that label.
    static bool type(VaultEditorPage* editor, const QString& label, const QString& text)
    {
        // The label leads to the field's id and the id to its input, as the form is keyed by id.
        // The result is false when no field has the label or its input is no line edit.
        for (const auto& field : editor->model().draft().fields) {
            if (field.label != label)
                continue;
            auto* input = qobject_cast<QLineEdit*>(editor->presetFields()->input(field.id));
            if (!input)
                return false;
            input->setText(text);
            // QLineEdit sends textEdited for typing but not for setText, so it is sent by hand;
            // otherwise the field would show the text without the signal that a user's typing
            // gives.
            emit input->textEdited(text);
            return true;
        }
        return false;
    }
    // The titles in the order shown, so a comparison checks the sorting as well as the contents.
    QStringList titles() const
    {
        QStringList out;
        for (int r = 0; r < view->model().rowCount(); ++r)
            out << view->model().index(r).data(Qt::DisplayRole).toString();
        return out;
    }

    ManualClock clock;
    RecordingPasteboard board;
    // Built from the board and the clock above. Members are made in declaration order, so it has
    // to stay below them.
    SensitivePasteboard secrets{board, clock};
    bool cards = true;
    int contactRequests = 0;
    std::shared_ptr<ScriptedCameraState> camera = std::make_shared<ScriptedCameraState>();
    std::shared_ptr<ScriptedRecognition> recognition = std::make_shared<ScriptedRecognition>();
    std::unique_ptr<VaultSession> session;
    std::unique_ptr<NativeVaultView> view;
};

TEST_F(VaultScreen, TheListSortsSearchesAndHidesCardsWithoutTheCapability)
{
    EXPECT_EQ(view->model().rowCount(), 9);
    EXPECT_EQ(titles().front(), u"Bluejay Miles");
    // None of the three titles holds the searched word, so the search reaches beyond titles, and
    // it ignores case.
    view->setQuery(QStringLiteral("LOVELACE"));
    EXPECT_EQ(titles(), (QStringList{"Driver’s license", "Everyday Visa", "Passport"}));
    view->setQuery(QStringLiteral("tr0ub4dor")); // a concealed value is never searched
    EXPECT_EQ(view->model().rowCount(), 0);
    view->setQuery(QString());
    view->setFilter(QStringLiteral("custom"));
    EXPECT_FALSE(titles().contains(QStringLiteral("Everyday Visa")));

    cards = false;
    view->setFilter(QStringLiteral("all"));
    // Changing the flag does not touch a list already read; the retry reads it again and asks for
    // card access on the way.
    view->screen().retry();
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Everyday Visa")));
    // A list without its cards counts as a normal result and not as a failed load.
    EXPECT_EQ(view->outcome(), MiniAppLoadVisit::Outcome::ready);
}

// The sorted, searched list names the rows an edit of the items touched, from the model's signals
// alone: an item edited in place redraws its row, a deleted one removes it, and a read that brings
// the stored items back restores just those rows.
TEST_F(VaultScreen, TheListNamesTheRowsAnEditTouched)
{
    VaultItemRows& rows = view->model();
    // The mirror keeps its own copy of the rows from the model's signals. Where it is compared
    // with read(), a missing or misplaced signal shows as a difference between the two.
    ModelMirror mirror(rows);
    QStringList heard;
    // Resets are logged too, so the exact lists compared below also prove that no reset was used
    // in place of a row change.
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { heard << QStringLiteral("reset"); });
    const auto log = [&](const char* kind) {
        // The kind is captured by value because log has returned long before the signal arrives;
        // the list it writes to lives as long as the test.
        return [&heard, kind](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("%1 %2-%3").arg(QLatin1String(kind)).arg(first).arg(last);
        };
    };
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, log("inserted"));
    QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, log("removed"));
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        heard << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row());
    });
    VaultItemsStore& store = view->screen().store();
    // A shown row is not an index into the store: rows() translates it, since the model sorts and
    // searches over items that the store keeps in their own order.
    const auto itemAt = [&](int row) { return store.items()[size_t(rows.rows()[size_t(row)])]; };
    const QStringList shown = titles();

    NativeVaultItem edited = itemAt(0);
    edited.person_name = QStringLiteral("Grace Hopper");
    // With an item the change replaces the one of that id; with nullopt, as below, it removes it.
    // The title is the same here, so the row keeps its place and one change of row 0 is enough.
    store.applyChange(edited.id, edited);
    EXPECT_EQ(heard, QStringList{"changed 0-0"});
    EXPECT_TRUE(mirror.text(0) == shown[0]
                && rows.index(0).data(VaultItemRows::subtitleRole).toString().contains(QStringLiteral("Grace Hopper")));
    heard.clear();
    store.applyChange(itemAt(2).id, std::nullopt);
    EXPECT_EQ(heard, QStringList{"removed 2-2"});
    EXPECT_EQ(mirror.rows, mirror.read());
    heard.clear();

    // Both edits were made in the store alone, so the server still has the old items, and reading
    // them again has to undo the two.
    view->refresh();
    // The row count is waited for as well, so the wait cannot end before the removed row is back.
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && rows.rowCount() == int(shown.size()); }));
    // The insertion is signalled first and the change second, so the changed row is numbered in
    // the list as it stands after the insertion. Row 0 lies above row 2 and is the same in both.
    EXPECT_EQ(heard, (QStringList{"inserted 2-2", "changed 0-0"}));
    EXPECT_EQ(mirror.rows, mirror.read());
    EXPECT_EQ(titles(), shown);
}

TEST_F(VaultScreen, TheChooserOffersTheCardAndTheLoginThenFiveKindsButNoCustomItem)
{
    // The five kinds that stay in both cases. The card's tile depends on card access, and the
    // login's does not.
    const QStringList kinds{QStringLiteral("Passport"), QString::fromUtf8("Driver’s license"),
                            QStringLiteral("Known traveler"), QStringLiteral("Membership"), QStringLiteral("Wi-Fi")};
    struct Case {
        bool cards;
        QStringList tiles;
    };
    const Case cases[] = {{true, QStringList{"Card", "Login"} + kinds}, {false, QStringList{"Login"} + kinds}};
    for (const Case& c : cases) {
        cards = c.cards;
        // The chooser goes by the card access found with the last read, so the list is read again
        // before it opens.
        view->screen().retry();
        ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
        view->openNewItem();
        ASSERT_TRUE(view->chooser());
        QStringList shown;
        QAbstractButton* knownTraveler = nullptr;
        // The tiles are gathered in the order their parents hold them, and the comparison below is
        // therefore one of order as well as of content.
        for (auto* tile : view->chooser()->findChildren<QAbstractButton*>())
            if (tile->objectName().startsWith(u"vault-template-")) {
                shown << tile->accessibleName();
                if (tile->objectName() == u"vault-template-known_traveler")
                    knownTraveler = tile;
            }
        EXPECT_EQ(shown, c.tiles);
        // The featured tiles open a page here: no arrow of leaving the application in their corner.
        for (auto* tile : view->chooser()->findChildren<QAbstractButton*>()) {
            if (tile->objectName() != u"vault-template-card" && tile->objectName() != u"vault-template-login")
                continue;
            const QImage face = tile->grab().toImage();
            // A square of 24 pixels, 20 in from the top and the right. For a tile 300 wide it runs
            // from x 256 to 279; QRect's right() and bottom() are the last pixels inside, so the
            // loops include them.
            const QRect corner(face.width() - 20 - 24, 20, 24, 24);
            // The two start at opposite ends, so the first pixel sets both.
            int low = 255, high = 0;
            for (int y = corner.top(); y <= corner.bottom(); ++y)
                for (int x = corner.left(); x <= corner.right(); ++x) {
                    low = std::min(low, qGray(face.pixel(x, y)));
                    high = std::max(high, qGray(face.pixel(x, y)));
                }
            // A spread of under 12 grey levels leaves room for a softly shaded background, while a
            // mark drawn in a contrasting colour would go past it.
            EXPECT_LT(high - low, 12) << tile->objectName().toStdString();
        }
        ASSERT_TRUE(knownTraveler);
        knownTraveler->click();
        ASSERT_TRUE(view->editor());
        EXPECT_EQ(view->editor()->model().navigationTitle(), u"Add known traveler number");
        // The first step back leaves the editor and the second the chooser, so the next case
        // starts from the list.
        view->back();
        view->back();
        EXPECT_FALSE(view->chooser());
    }
}

// Follows one secret from its bullets to the pasteboard and away again. The steps build on each
// other: the value must be revealed before it is copied, and the clock's steps are counted from
// the latest copy.
TEST_F(VaultScreen, ARevealedPasswordIsCopiedForSixtySecondsAndGoneWhenTheWindowIsLeft)
{
    view->openRow(rowTitled(QStringLiteral("Mail")));
    ASSERT_TRUE(view->detail());
    NativeVaultFieldView* password = rowLabelled(QStringLiteral("Password"));
    ASSERT_TRUE(password);
    // Before the reveal the row has no value to draw, as the list leaves concealed values out, and
    // shows a fixed run of bullets.
    EXPECT_EQ(password->shownValue(), NativeVaultFieldView::bullets());
    password->revealButton()->click();
    // The reveal is a request, so the value arrives some turns of the event loop after the click.
    ASSERT_TRUE(waitUntil([&] { return password->secret().value().has_value(); }));
    EXPECT_EQ(password->shownValue(), u"tr0ub4dor&3");
    // No accessible name carries the value.
    for (QWidget* w : view->findChildren<QWidget*>())
        EXPECT_FALSE(w->accessibleName().contains(QStringLiteral("tr0ub4dor"))) << w->metaObject()->className();
    // Dragging over the shown value selects nothing: a selection would be the desktop's primary
    // selection, open to every program.
    QLabel* shownLabel = nullptr;
    for (QLabel* label : password->findChildren<QLabel*>())
        if (label->text() == u"tr0ub4dor&3")
            shownLabel = label;
    ASSERT_TRUE(shownLabel);
    // A drag along the middle of the label from edge to edge, then a double click, which would
    // select a word: the two usual ways to select text with the mouse.
    const int middle = shownLabel->height() / 2;
    QTest::mousePress(shownLabel, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(shownLabel, QPoint(shownLabel->width() - 1, middle));
    QTest::mouseRelease(shownLabel, Qt::LeftButton, {}, QPoint(shownLabel->width() - 1, middle));
    QTest::mouseDClick(shownLabel, Qt::LeftButton, {}, QPoint(4, middle));
    EXPECT_FALSE(shownLabel->hasSelectedText());
    // Not every platform has a primary selection, so its contents are looked at only where there
    // is one.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        EXPECT_FALSE(QGuiApplication::clipboard()->text(QClipboard::Selection).contains(u"tr0ub4dor"));
    }

    password->copyButton()->click();
    EXPECT_EQ(board.text(), QStringLiteral("tr0ub4dor&3"));
    // Copying says so in words on the button, and under a plain value, whose button keeps its name.
    EXPECT_EQ(password->copyButton()->text(), u"Copied");
    EXPECT_EQ(password->copyButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    NativeVaultFieldView* username = rowLabelled(QStringLiteral("Username"));
    ASSERT_TRUE(username);
    // The line under a plain value is hidden until a copy has something to report.
    EXPECT_TRUE(username->statusLine()->isHidden());
    username->copyButton()->click();
    EXPECT_EQ(board.text(), QStringLiteral("ada"));
    EXPECT_EQ(username->copyButton()->text(), u"Copy");
    EXPECT_FALSE(username->statusLine()->isHidden());
    EXPECT_EQ(username->statusLine()->text(), u"Copied");
    // The user name took the password's place on the board, so the password is copied once more,
    // and its minute starts here.
    password->copyButton()->click();
    EXPECT_EQ(board.text(), QStringLiteral("tr0ub4dor&3"));
    EXPECT_TRUE(board.lastSensitive);
    // Two copies and one reveal so far, yet the server counted a single reveal.
    EXPECT_EQ(vaultModule().reveals(user), 1); // the shown value was copied without a request
    clock.advance(std::chrono::seconds(59));
    // Lets a clearing that came due too early run; without it the text could still be there just
    // because nothing had been processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(board.text());
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return !board.text(); }));
    // Copied again 30 seconds after a copy, the secret stays its full minute from the second copy:
    // the first copy's minute does not take it.
    password->copyButton()->click();
    // With the first copy at 0 and the second at 30, the first minute ends at 60 and the second at
    // 90. At 30 + 59 = 89 the text has to be there still, and one second later it goes.
    clock.advance(std::chrono::seconds(30));
    password->copyButton()->click();
    clock.advance(std::chrono::seconds(59));
    QCoreApplication::processEvents();
    EXPECT_EQ(board.text(), QStringLiteral("tr0ub4dor&3"));
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return !board.text(); }));

    // Checked without a wait: the cover and the dropping of the values have to happen within the
    // call, before the window can be seen without focus.
    session->setPhase(ScenePhase::inactive);
    EXPECT_TRUE(view->cover()->isVisible());
    for (auto* row : view->detail()->rows())
        EXPECT_FALSE(row->secret().value());
    session->setPhase(ScenePhase::active);
    EXPECT_FALSE(view->cover()->isVisible());
}

TEST_F(VaultScreen, EditingSavesTheChangeAndTheListShowsItOnce)
{
    view->openRow(rowTitled(QStringLiteral("Locker code")));
    view->detail()->editButton()->click();
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(editor);
    // Opening the editor is no change, so there is nothing to save yet.
    EXPECT_TRUE(editor->model().saveDisabled());
    ASSERT_TRUE(type(editor, editor->model().draft().fields[1].label, QStringLiteral("Gym, row 4")));
    ASSERT_FALSE(editor->model().saveDisabled());
    editor->saveButton()->click();
    // The editor closes once the save has been answered, so its going marks the end of the
    // request.
    ASSERT_TRUE(waitUntil([&] { return !view->editor(); }));
    ASSERT_TRUE(view->detail());
    EXPECT_EQ(view->detail()->item().fields[1].value, u"Gym, row 4");
    view->back();
    // The saved item has to take its old row; adding it beside the old one would give a count of
    // 2.
    EXPECT_EQ(titles().count(QStringLiteral("Locker code")), 1);
    // Read from the server's own store and not through the client, so a change that was only shown
    // would not pass.
    const auto stored = vaultModule().items(user);
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [](const auto& o) { return o.value("title").toString() == u"Locker code"; });
    // Stops the test before the iterator is used in case the item is missing.
    ASSERT_NE(found, stored.end());
    // One save brings the version to 2, and a save sent twice would go past it.
    EXPECT_EQ(vaultModule().version(user, found->value("id").toString()), 2);
}

TEST_F(VaultScreen, TheBarReadsVaultOverItsPagesAndCancelOverTheEditorGreyedWhileItSaves)
{
    // Looks the control up at each call, because moving between pages may change the button as
    // well as its text. Hidden buttons are passed over, so null means that nothing on the page
    // leads back.
    const auto backPlace = [&]() -> QAbstractButton* {
        for (auto* button : view->findChildren<QAbstractButton*>())
            if ((button->accessibleName() == u"Back" || button->accessibleName() == u"Cancel") && button->isVisible())
                return button;
        return nullptr;
    };
    EXPECT_FALSE(backPlace()) << "nothing to go back to from the list";
    EXPECT_TRUE(view->addButton()->isVisible());

    view->openRow(rowTitled(QStringLiteral("Locker code")));
    ASSERT_TRUE(backPlace());
    EXPECT_EQ(backPlace()->text(), u"Vault");
    // The text names where the button leads, and the accessible name says what it does.
    EXPECT_EQ(backPlace()->accessibleName(), u"Back");
    EXPECT_FALSE(view->addButton()->isVisible()) << "items are added from the list only";

    view->detail()->editButton()->click();
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(backPlace());
    EXPECT_EQ(backPlace()->text(), u"Cancel");
    EXPECT_TRUE(backPlace()->isEnabled());
    ASSERT_TRUE(type(editor, editor->model().draft().fields[1].label, QStringLiteral("Gym, row 5")));
    editor->saveButton()->click();
    // Read straight after the click, before the event loop turns: the editor has to be busy from
    // the click on, not from the moment the request goes out.
    ASSERT_TRUE(editor->model().busy());
    ASSERT_TRUE(backPlace());
    EXPECT_FALSE(backPlace()->isEnabled()) << "never left while it saves";
    // Escape is the other way back and has to be held off like the greyed button, or the page
    // would go while its save is still running.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->editor(), editor);
    ASSERT_TRUE(waitUntil([&] { return !view->editor(); }));
    ASSERT_TRUE(backPlace());
    EXPECT_EQ(backPlace()->text(), u"Vault");
    EXPECT_TRUE(backPlace()->isEnabled());

    backPlace()->click();
    EXPECT_FALSE(view->detail());
    EXPECT_FALSE(backPlace());
    EXPECT_TRUE(view->addButton()->isVisible());
}

TEST_F(VaultScreen, ANewCardIsTypedInAndSaved)
{
    view->openNewItem();
    ASSERT_TRUE(view->chooser());
    view->chooseTemplate(NativeVaultTemplate::card);
    VaultEditorPage* editor = view->editor();
    // Two separate answers are needed before the form can be judged: the server's form for a card
    // and the check of card access.
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessChecked(); }));
    // While Save waits, the editor says why: what is missing under Save, what is wrong beside its field.
    const auto noteOf = [&](const QString& label) {
        for (const auto& field : editor->model().draft().fields)
            if (field.label == label)
                return editor->presetFields()->note(field.id);
        return QString();
    };
    // A hidden hint counts as empty, so text left over in the hidden label is not compared.
    const auto hint = [&] { return editor->saveHint()->isHidden() ? QString() : editor->saveHint()->text(); };
    EXPECT_EQ(hint(), u"Enter the card number, security code, expiration and name on card to save.");
    // Save stays where it is as the hint under it comes and goes.
    const auto savePlace = [&] {
        // A changed hint leads to a new layout on the event loop, so pending events run before the
        // button is measured.
        QCoreApplication::processEvents();
        // Position and size in the editor's own coordinates, so a shift inside any parent between
        // the two shows up.
        return QRect(editor->saveButton()->mapTo(editor, QPoint()), editor->saveButton()->size());
    };
    const QRect saveAt = savePlace();
    struct Step {
        const char* label;
        const char* typed;
        const char* note; // beside the field, once typed
        const char* hint;
    };
    // Each step types over the one before, so the order matters. A wrong value is no longer
    // missing: it leaves the hint and gets a note instead. In 4111 1111 1111 1112 the usual card
    // checksum comes to 31, where the number ending in 1 gives 30, and only multiples of ten pass.
    const Step steps[] = {
        {"Card number", "4111 1111 1111 1112", "This card number isn’t valid. Check its digits.",
         "Enter the security code, expiration and name on card to save."},
        {"Card number", "4111 1111", "Enter the whole card number.",
         "Enter the security code, expiration and name on card to save."},
        {"Card number", "4111 1111 1111 1111", "", "Enter the security code, expiration and name on card to save."},
        {"Security code", "32", "Enter the 3-digit security code.", "Enter the expiration and name on card to save."},
        {"Security code", "321", "", "Enter the expiration and name on card to save."},
        {"Expiration", "11/19", "Enter the expiration as MM/YY, this month or later.",
         "Enter the name on card to save."},
        {"Expiration", "11/30", "", "Enter the name on card to save."},
        {"Name on card", "Ada Lovelace", "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.label) + " " + step.typed);
        ASSERT_TRUE(type(editor, QString::fromUtf8(step.label), QString::fromUtf8(step.typed)));
        EXPECT_EQ(noteOf(QString::fromUtf8(step.label)), QString::fromUtf8(step.note));
        EXPECT_EQ(hint(), QString::fromUtf8(step.hint));
        // Save is held exactly while there is something to say: the two lengths add up to 0 in the
        // last step alone, where neither a note nor a hint is left.
        EXPECT_EQ(editor->model().saveDisabled(), std::string(step.note).size() + std::string(step.hint).size() > 0);
        EXPECT_EQ(savePlace(), saveAt);
    }
    ASSERT_FALSE(editor->model().saveDisabled());
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->editor() && !view->loading(); }));
    // The saved title may be the plain template name or one built from the network, and either is
    // accepted.
    EXPECT_TRUE(titles().contains(QStringLiteral("Card")) || titles().join(u',').contains(QStringLiteral("Visa")));
    // A reveal is a POST under the same path, so this count means one save only because nothing is
    // revealed in this test.
    EXPECT_EQ(sent("POST", "/api/v1/vault/items"), 1);
}

TEST_F(VaultScreen, DeletingAfterTheConfirmationRemovesTheItemAndAFailureSaysSo)
{
    view->openRow(rowTitled(QStringLiteral("Home Wi-Fi")));
    const QString id = *view->detail()->item().id;
    // The scripted failure answers the first delete. The second, sent without any change to the
    // script, gets the server's normal answer.
    server->script("DELETE", QStringLiteral("/api/v1/vault/items/") + id,
                   standin::Scripted{.status = 500, .body = "{}"});
    view->detail()->confirmDelete();
    // The page has to be there still as well as idle: a failed delete keeps the item open, and the
    // error is shown on it.
    ASSERT_TRUE(waitUntil([&] { return view->detail() && !view->detail()->busy(); }));
    EXPECT_EQ(view->detail()->error(), QStringLiteral("Refresh Vault before trying again."));
    view->detail()->confirmDelete();
    ASSERT_TRUE(waitUntil([&] { return !view->detail(); }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Home Wi-Fi")));
}

TEST_F(VaultScreen, AnotherAccountEmptiesTheVaultAndClosesWhatIsOpen)
{
    // A search is left standing so that the change of account has one to clear.
    view->setQuery(QStringLiteral("mail"));
    view->openRow(0);
    const QString other = server->accounts().signIn(QStringLiteral("+15550199"));
    session->setToken(other);
    // The closing of the page and the new account's list are waited for separately, since the list
    // needs a request of its own.
    ASSERT_TRUE(waitUntil([&] { return !view->detail(); }));
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && !view->items().empty(); }));
}

// The vault as a mini app shows it: in a modal whose exit guard its pages find.
class VaultInMiniApp : public VaultScreen {
protected:
    // The base fixture's own page stays open on the same session, so the tests of this class have
    // to work on hosted and not on view.
    void SetUp() override
    {
        VaultScreen::SetUp();
        // Installed before the page is made under the host, so the guard is already there when the
        // page and its editors look for it.
        guard.install(&host);
        hosted = VaultListScreen::page(*session, &host);
        host.resize(820, 700);
        hosted->resize(820, 700);
        host.show();
        ASSERT_TRUE(waitUntil([&] { return !hosted->loading() && !hosted->items().empty(); }));
    }
    void TearDown() override
    {
        // The page goes before the base fixture ends the session under it. Deleting it also takes
        // it out of the host's children, so the host does not delete it a second time.
        delete hosted;
        VaultScreen::TearDown();
    }
    // Goes by way of the item page, as a user does, so a step back from the editor leads to that
    // page and not to the list.
    VaultEditorPage* editMail()
    {
        for (int r = 0; r < hosted->model().rowCount(); ++r)
            if (hosted->model().index(r).data(Qt::DisplayRole).toString() == u"Mail")
                hosted->openRow(r);
        hosted->detail()->editButton()->click();
        return hosted->editor();
    }
    // Null when the label is unknown or its input is no line edit. It serves the tests that need
    // the widget itself; type() covers plain typing.
    static QLineEdit* input(VaultEditorPage* editor, const QString& label)
    {
        for (const auto& field : editor->model().draft().fields)
            if (field.label == label)
                return qobject_cast<QLineEdit*>(editor->presetFields()->input(field.id));
        return nullptr;
    }
    // The editor's open discard question, answered with the button of that title.
    static bool answer(VaultEditorPage* editor, const QString& title)
    {
        // Alerts that are hidden or ask something else are skipped. The result is false when the
        // question is not open, so asserting it also proves that the question was asked.
        for (KitAlert* alert : editor->findChildren<KitAlert*>()) {
            if (!alert->isVisible() || alert->text() != u"Discard unsaved changes?")
                continue;
            for (QAbstractButton* button : alert->buttons())
                if (button->text() == title) {
                    button->click();
                    // Lets the work that the answer left on the event loop finish before the
                    // caller looks at the pages.
                    QCoreApplication::processEvents();
                    return true;
                }
        }
        return false;
    }

    QWidget host;
    MiniDesignExitProtection guard;
    NativeVaultView* hosted = nullptr;
};

TEST_F(VaultInMiniApp, EditsLeaveOnlyThroughTheDiscardQuestion)
{
    VaultEditorPage* editor = editMail();
    ASSERT_TRUE(editor);
    // An open editor without a change must not hold the mini app back.
    EXPECT_FALSE(guard.hasUnsavedChanges());
    ASSERT_TRUE(type(editor, QStringLiteral("Username"), QStringLiteral("ada2")));
    // The mini app's own close asks too.
    EXPECT_TRUE(guard.hasUnsavedChanges());

    // The bar's Cancel and Escape in a field both ask; keeping the edits keeps the editor.
    for (QAbstractButton* cancel : hosted->findChildren<QAbstractButton*>())
        if (cancel->accessibleName() == u"Cancel" && cancel->isVisible())
            cancel->click();
    ASSERT_TRUE(answer(editor, QStringLiteral("Keep editing")));
    // The same pointer, and not just some editor: the edits live in this page and would be lost in
    // a rebuilt one.
    ASSERT_EQ(hosted->editor(), editor);
    QLineEdit* username = input(editor, QStringLiteral("Username"));
    ASSERT_TRUE(username);
    username->setFocus();
    // Sent to the field itself, so the key has to travel from the line edit up to the page to have
    // an effect.
    QTest::keyClick(username, Qt::Key_Escape);
    // The question is only open at this point; the editor goes once it is answered.
    ASSERT_EQ(hosted->editor(), editor);
    EXPECT_EQ(username->text(), u"ada2");
    ASSERT_TRUE(answer(editor, QStringLiteral("Discard changes")));
    EXPECT_FALSE(hosted->editor());
    // Discarding leads one page back, to the item, and not to the list.
    EXPECT_TRUE(hosted->detail());
    EXPECT_FALSE(guard.hasUnsavedChanges());

    // Without edits the back control leaves at once.
    hosted->detail()->editButton()->click();
    ASSERT_TRUE(hosted->editor());
    hosted->goBack();
    EXPECT_FALSE(hosted->editor());
}

TEST_F(VaultInMiniApp, AnUneditedEditorClosedWithTheMiniAppReopensWhole)
{
    // The mini app closes and opens again: its content is hidden and shown.
    ASSERT_TRUE(editMail());
    host.hide();
    host.show();
    // Asked for anew after the window is shown, since an editor without edits may have been
    // replaced while it was hidden.
    VaultEditorPage* editor = hosted->editor();
    ASSERT_TRUE(editor);
    // The form has to be loaded again before its inputs can be read.
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset(); }));
    EXPECT_EQ(input(editor, QStringLiteral("Username"))->text(), u"ada");
    EXPECT_FALSE(editor->model().hasChanges());
    ASSERT_TRUE(type(editor, QStringLiteral("Website"), QStringLiteral("https://mail.example/inbox")));
    EXPECT_FALSE(editor->model().saveDisabled());

    // An editor with edits stays as it was left, its guard still asking.
    host.hide();
    host.show();
    // With edits the very same page must come back: a new one built from the stored item would
    // have lost them.
    EXPECT_EQ(hosted->editor(), editor);
    EXPECT_TRUE(guard.hasUnsavedChanges());
}

// A window torn down while it shows the vault with an item's editor open hides its pages on the way: the
// editor, edited or not, goes with the window, and nothing is built in a window half gone.
TEST_F(VaultScreen, AWindowTornDownOverTheEditorTakesItWhole)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "untouched");
        // As the vault feature holds it: its session and its page side by side.
        auto* window = new QWidget;
        VaultSession::Services services;
        services.client = vault.get();
        services.pasteboard = &secrets;
        services.cardsAllowed = [](QString) -> QCoro::Task<bool> { co_return true; };
        // The session is made first, as the argument, and both it and the page are children of the
        // window, so the one delete at the end takes them together.
        auto* shown = VaultListScreen::page(*new VaultSession(token, std::move(services), window), window);
        window->resize(820, 700);
        shown->resize(820, 700);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return !shown->loading() && !shown->items().empty(); }));
        for (int r = 0; r < shown->model().rowCount(); ++r)
            if (shown->model().index(r).data(Qt::DisplayRole).toString() == u"Mail")
                shown->openRow(r);
        shown->detail()->editButton()->click();
        VaultEditorPage* editor = shown->editor();
        ASSERT_TRUE(editor);
        // The form has to be complete before the window goes, so that the teardown meets the
        // editor with its inputs in place.
        ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset(); }));
        if (edited) {
            ASSERT_TRUE(type(editor, QStringLiteral("Username"), QStringLiteral("ada2")));
        }
        // No check follows: the test passes if hiding and deleting run through with the editor
        // open, edited or not.
        delete window;
    }
}

TEST_F(VaultScreen, ANewLoginShowsTheServerFormAndItsFurtherOptions)
{
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::login);
    VaultEditorPage* editor = view->editor();
    // Until the form has been read from the server there are no inputs to check.
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset(); }));
    ASSERT_TRUE(editor->model().presetSpec());
    // The preset form draws the draft: a name row and one input per field of the server's form.
    ASSERT_TRUE(editor->presetFields()->nameInput());
    EXPECT_EQ(editor->presetFields()->nameInput()->text(), editor->model().draft().title);
    // Goes by the draft's own fields, so a field added to the server's form is covered without a
    // change here.
    for (const auto& field : editor->model().draft().fields)
        EXPECT_TRUE(editor->presetFields()->input(field.id)) << field.label.toStdString();
    EXPECT_TRUE(type(editor, QStringLiteral("Username"), QStringLiteral("ada")));
    EXPECT_EQ(editor->model().draft().fields[0].value, u"ada");

    ASSERT_TRUE(editor->moreOptionsButton());
    // The options exist from the start and are merely hidden, so they can be asked for before the
    // button is pressed.
    EXPECT_FALSE(editor->options()->isVisible());
    editor->moreOptionsButton()->click();
    VaultEditorOptions* options = editor->options();
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(options->linkButton()->text(), u"Link a contact");
    EXPECT_FALSE(options->unlinkButton());
    EXPECT_FALSE(options->addFieldButton()); // a template's fields are its own
    ASSERT_TRUE(options->websitesField());
    options->websitesField()->setPlainText(QStringLiteral("https://a.example\n"));
    // The model keeps the text as typed, with the line break at its end, so typing on in a new
    // line is not disturbed.
    EXPECT_EQ(editor->model().additional(), u"https://a.example\n");

    // A contact from the picker links to the draft; unlinking clears it again.
    editor->pickContact();
    auto* picker = qobject_cast<NativeVaultContactPicker*>(editor->contactPicker());
    ASSERT_TRUE(picker);
    // The picker waits on the manual clock before it reads. Without this step no request would
    // start and the wait below would run out.
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitUntil([&] { return picker->rows().size() == 2; }));
    EXPECT_EQ(contactRequests, 1);
    picker->rows()[0]->click();
    EXPECT_EQ(editor->model().draft().contact_id, u"grace-hopper");
    EXPECT_EQ(editor->model().draft().person_name, u"Grace Hopper");
    EXPECT_EQ(options->linkButton()->text(), u"Grace Hopper");
    ASSERT_TRUE(options->unlinkButton());
    options->unlinkButton()->click();
    // With the link gone the draft must have no id at all, and not an empty one.
    EXPECT_FALSE(editor->model().draft().contact_id);
}

// A login's website typed as a host is saved as its https address; one that cannot be a secure
// address is said under the field while Save waits.
TEST_F(VaultScreen, ANewLoginTakesAHostAsItsSecureAddressAndSaysWhatItCannotTake)
{
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::login);
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset(); }));
    ASSERT_TRUE(type(editor, QStringLiteral("Username"), QStringLiteral("ada")));
    ASSERT_TRUE(type(editor, QStringLiteral("Password"), QStringLiteral("c0rrect-h0rse")));
    QString website;
    // Looked up by role and not by label, since the note is asked for by the field's id.
    for (const auto& field : editor->model().draft().fields)
        if (field.role == u"website")
            website = field.id;
    ASSERT_FALSE(website.isEmpty());
    ASSERT_TRUE(type(editor, QStringLiteral("Website"), QStringLiteral("http://example.com")));
    EXPECT_EQ(editor->presetFields()->note(website), VaultEditorStore::websiteProblem());
    // An address with http is refused and not quietly turned into https; only a bare host is
    // completed, as the next step shows.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    ASSERT_TRUE(type(editor, QStringLiteral("Website"), QStringLiteral("example.com")));
    EXPECT_EQ(editor->presetFields()->note(website), QString());
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->editor(); }));
    bool stored = false;
    // Searches the items the server stored. The title must be "Login", which the test never typed,
    // so it also shows that the name given by the editor was saved.
    for (const auto& item : vaultModule().items(user))
        for (const auto& field : item.value("fields").toArray())
            if (field.toObject().value("role").toString() == u"website"
                && field.toObject().value("value").toString() == u"https://example.com")
                stored = item.value("title").toString() == u"Login";
    EXPECT_TRUE(stored);
}

TEST_F(VaultScreen, TheContactPickerReadsOnceAsItShowsAndAgainForEachNewSearch)
{
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::login);
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset(); }));
    editor->pickContact();
    auto* picker = qobject_cast<NativeVaultContactPicker*>(editor->contactPicker());
    ASSERT_TRUE(picker);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitUntil([&] { return picker->rows().size() == 2; }));
    EXPECT_EQ(contactRequests, 1);

    // Of the two contacts only Ada Lovelace holds "ada", so one row is left, and reaching it takes
    // a second request.
    picker->searchField()->setText(QStringLiteral("ada"));
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitUntil([&] { return picker->rows().size() == 1 && !picker->model().loading(); }));
    EXPECT_EQ(contactRequests, 2);
    picker->searchField()->setText(QStringLiteral("ada"));
    // The clock moves past the picker's wait once more, so a read started by the repeated text
    // would have run and been counted.
    clock.advance(std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(contactRequests, 2) << "the same search reads nothing more";
    EXPECT_EQ(picker->rows().size(), 1);
}

TEST_F(VaultScreen, AnItemsOwnFieldsAreShapedInTheirRows)
{
    view->openRow(rowTitled(QStringLiteral("Locker code")));
    NativeVaultItem own = view->detail()->item();
    own.template_.reset(); // an item from before templates
    // Only the shown item is changed, not the stored one. It is replaced before Edit is pressed
    // because the editor takes its draft from the page.
    view->detail()->replaceItem(own);
    view->detail()->editButton()->click();
    VaultEditorPage* editor = view->editor();
    editor->toggleMoreOptions();
    VaultEditorOptions* options = editor->options();
    // Adding fields is offered for an item without a template; the login's options above have no
    // such button.
    ASSERT_TRUE(options->addFieldButton());
    const QString code = own.fields[0].id;
    ASSERT_TRUE(options->row(code).toggle);
    // The accessible name is built from the field's label, here "Code".
    EXPECT_EQ(options->row(code).toggle->accessibleName(), u"Code options");
    options->toggleRow(code);
    VaultEditorOptions::Row row = options->row(code);
    ASSERT_TRUE(row.hidden);
    EXPECT_TRUE(row.hidden->isChecked());
    // Protection off a value that was never revealed: the note, and no save until a value comes.
    row.hidden->click();
    // The row is asked for again after the click, so that the checks use the widgets now on the
    // page.
    row = options->row(code);
    EXPECT_FALSE(row.note->isHidden());
    EXPECT_FALSE(editor->model().draft().fields[0].concealed);
    // The draft has no value for this field, because the list leaves concealed ones out. Saved
    // unprotected, it would have nothing to send, so Save waits until a value is typed.
    EXPECT_TRUE(editor->model().saveDisabled());
    ASSERT_TRUE(type(editor, QStringLiteral("Code"), QStringLiteral("4822")));
    EXPECT_TRUE(options->row(code).note->isHidden());

    options->addFieldButton()->click();
    // The item's two own fields and the new one, which is added at the end and so found with
    // back().
    ASSERT_EQ(editor->model().draft().fields.size(), 3u);
    const QString added = editor->model().draft().fields.back().id;
    ASSERT_TRUE(options->row(added).label);
    EXPECT_EQ(options->row(added).toggle->accessibleName(), u"New field options");
    options->row(added).label->setText(QStringLiteral("Floor"));
    // Sent by hand for the same reason as in type(): setText alone does not count as typing.
    emit options->row(added).label->textEdited(QStringLiteral("Floor"));
    EXPECT_EQ(options->row(added).toggle->accessibleName(), u"Floor options");
    EXPECT_TRUE(editor->presetFields()->input(added)); // its value is typed in the form above
    // The added field can be taken out again, which brings the draft back to its two own fields.
    ASSERT_TRUE(options->row(added).remove);
    options->row(added).remove->click();
    EXPECT_EQ(editor->model().draft().fields.size(), 2u);
}

TEST_F(VaultScreen, ACardScanFillsTheDraftOnlyFromTheSheetStillShown)
{
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::card);
    VaultEditorPage* editor = view->editor();
    // Granted and not just checked: the scan button depends on the answer being yes.
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessGranted(); }));
    EXPECT_FALSE(editor->moreOptionsButton()); // a card has no further options
    ASSERT_TRUE(editor->scanButton());
    editor->scanButton()->click();
    ASSERT_TRUE(editor->scanner());
    EXPECT_TRUE(editor->scannerCoverActive());
    // Each opened sheet has its own id, and an outcome counts only with the id of the sheet now
    // shown. That keeps the late result of a closed sheet out of the card.
    const QUuid shown = editor->scanSession()->id;
    const NativeVaultItem before = editor->model().draft();
    const ScanOutcome read = ScanOutcome::completed(
        {CardValidationStatus::valid, QStringLiteral("4111 1111 1111 1111"), QStringLiteral("12/30")});
    // With a foreign id the outcome must change nothing: the sheet stays open and the draft equals
    // the copy taken before.
    editor->handleScanOutcome(read, QUuid::createUuid()); // an older sheet's
    EXPECT_TRUE(editor->scanner());
    EXPECT_EQ(editor->model().draft(), before);
    editor->handleScanOutcome(read, shown);
    EXPECT_FALSE(editor->scanner());
    EXPECT_FALSE(editor->scannerCoverActive());
    // The draft holds the digits alone, although the outcome carried them in groups with spaces.
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), u"4111111111111111");
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::expiry), u"12/30");
    EXPECT_NE(editor->model().draft(), before);
    EXPECT_EQ(editor->scanNotice(), u"Check the scanned details, then save when you’re ready.");
    // Shown, the scanned number reads in the card's groups, as on the item's page.
    const auto numberInput = [&] {
        for (const auto& field : editor->model().draft().fields)
            if (field.role == u"card_number")
                return qobject_cast<QLineEdit*>(editor->presetFields()->input(field.id));
        return static_cast<QLineEdit*>(nullptr);
    };
    ASSERT_TRUE(numberInput());
    // A scanned number arrives hidden like a typed one, and its text can be read on screen only
    // after the reveal button.
    EXPECT_EQ(numberInput()->echoMode(), QLineEdit::Password);
    auto* reveal = editor->presetFields()->findChild<QAbstractButton*>(QStringLiteral("vault-reveal-Card number"));
    ASSERT_TRUE(reveal);
    reveal->click();
    ASSERT_TRUE(numberInput());
    EXPECT_EQ(numberInput()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(numberInput()->text(), u"4111 1111 1111 1111");
    // The spaces belong to the display; showing the number must not write them into the draft.
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), u"4111111111111111");

    // The sheet's own close button ends the scan without a change.
    editor->scanCard();
    ASSERT_TRUE(editor->scanner());
    auto* close = editor->scanner()->findChild<QAbstractButton*>(QStringLiteral("vault-scan-close"));
    ASSERT_TRUE(close);
    close->click();
    // The close button ends the scan by way of the scanner, whose outcome may arrive later, so the
    // sheet's going is waited for.
    ASSERT_TRUE(waitUntil([&] { return !editor->scanner(); }));
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), u"4111111111111111");

    // To the background while scanning: the sheet closes and the number is wiped.
    editor->scanCard();
    ASSERT_TRUE(editor->scanner());
    session->setPhase(ScenePhase::background);
    EXPECT_FALSE(editor->scanner());
    // The number is wiped but the expiry stays, so the user has to enter or scan only the number
    // again.
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), QString());
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::expiry), u"12/30");
    // Back in use the check runs again.
    session->setPhase(ScenePhase::active);
    ASSERT_TRUE(waitUntil([&] { return editor->model().cardAccessChecked(); }));

    // The capability goes while the card is edited: the editor closes.
    session->setCardCapability(false);
    ASSERT_TRUE(waitUntil([&] { return !view->editor(); }));
}

// The way back over the scanner closes the scanner, not the card, and what it had read reaches the
// card however it closes: an expiry read beside a number that failed its check, a confirmed number
// whose expiry was seen once.
TEST_F(VaultScreen, TheWayBackClosesTheScannerAndWhatItReadReachesTheCard)
{
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::card);
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessGranted(); }));
    // Opens the sheet and hands recognised lines straight to its model, past the scripted
    // recogniser. It returns false when the sheet does not open, the camera does not start or the
    // scan ends by itself; the caller asserts that, as gtest's fatal checks need a function
    // returning void.
    const auto scan = [&](const std::vector<std::vector<OCRLine>>& frames) {
        editor->scanButton()->click();
        if (!editor->scanner())
            return false;
        ScannerModel& model = editor->scanner()->scanner()->model();
        // Frames count once the model is active, and their size is the preview's, which is empty
        // until the camera runs.
        if (!waitUntil([&] { return model.active() && !model.previewSize().isEmpty(); }))
            return false;
        const QSizeF preview = model.previewSize();
        for (const auto& lines : frames)
            model.receiveFrame(lines, int(preview.width()), int(preview.height()));
        return editor->scanner() != nullptr;
    };
    // True while any alert of the editor is visible, whatever it asks.
    const auto asked = [&] {
        for (KitAlert* alert : editor->findChildren<KitAlert*>())
            if (alert->isVisible())
                return true;
        return false;
    };

    // The number lacks its last digit and cannot pass its check, while the expiry in the same
    // frame is good. The expiry has to survive on its own.
    ASSERT_TRUE(
        scan({{line(grouped(visa).chopped(1), 0.45, 0.25), line(QStringLiteral("VALID THRU 12/28"), 0.55, 0.25)}}));
    EXPECT_EQ(editor->scanner()->scanner()->expiryChip(), u"EXP 12/28");
    QTest::keyClick(editor->scanner(), Qt::Key_Escape);
    EXPECT_FALSE(editor->scanner());
    EXPECT_EQ(view->editor(), editor);
    EXPECT_FALSE(asked());
    // The expiry reaches the draft although the scan never completed, and the number that failed
    // its check stays out.
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::expiry), u"12/28");
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), QString());
    // Nothing to check yet: the number is still to be typed, as the card's Save says.
    EXPECT_FALSE(editor->scanNotice());

    const std::vector<OCRLine> number{line(grouped(visa), 0.45, 0.25)};
    // Three frames with the number alone confirm it; the fourth adds an expiry, which is thereby
    // seen only once. The scan must still be open after that, or the close button below would have
    // nothing to close.
    ASSERT_TRUE(scan({number,
                      number,
                      number,
                      {line(grouped(visa), 0.45, 0.25), line(QStringLiteral("VALID THRU 11/29"), 0.55, 0.25)}}));
    // The card leaves the frame: its chips go, what was read stays.
    clock.advance(std::chrono::seconds(2));
    // Two seconds without a frame empty the chip. The expiry checked at the end therefore comes
    // from what the scanner kept, not from what it shows.
    ASSERT_TRUE(waitUntil([&] { return editor->scanner()->scanner()->expiryChip().isEmpty(); }));
    auto* close = editor->scanner()->findChild<QAbstractButton*>(QStringLiteral("vault-scan-close"));
    ASSERT_TRUE(close);
    close->click();
    ASSERT_TRUE(waitUntil([&] { return !editor->scanner(); }));
    EXPECT_FALSE(asked());
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), visa);
    EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::expiry), u"11/29");

    // With the scanner gone the way back is the card's again, which asks before its values go.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // The draft now holds scanned values, so Escape brings up the question and does not leave at
    // once.
    EXPECT_TRUE(asked());
}

// The scanner is a sheet over the window, the card dimmed behind it, with one way out of it.
TEST_F(VaultScreen, TheScannerIsASheetOverTheCardWithOneWayOut)
{
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::card);
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessGranted(); }));
    editor->scanButton()->click();
    QWidget* sheet = editor->scanner();
    ASSERT_TRUE(sheet);
    // A window of its own lies over the editor and its bar, so the bar's Cancel cannot act as a
    // second way out.
    EXPECT_TRUE(sheet->isWindow()) << "the scanner is a page under the editor's bar";
    EXPECT_EQ(KitScrim::holding(editor->window()), sheet) << "what is behind it can still be pressed";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(editor->isVisible()); // the card stays where it was, behind
    QStringList ways;
    // Gathers the visible buttons bearing one of the usual names for leaving. A second one would
    // make the list longer, and a differently named one would leave it empty.
    for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
        if (button->isVisible()
            && QStringList{"Close scanner", "Close", "Cancel", "Back"}.contains(button->accessibleName()))
            ways << button->accessibleName();
    EXPECT_EQ(ways, QStringList{QStringLiteral("Close scanner")});
    // Escape is that way out: the card is back, as it was.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !editor->scanner(); }));
    EXPECT_EQ(view->editor(), editor);
    // Nothing was read, so there is nothing the user should be asked to check.
    EXPECT_FALSE(editor->scanNotice());
}

// On a computer without a usable camera the scan ends as the sheet opens: the sheet goes again and
// the card says why, its Scan card still there to try once more.
TEST_F(VaultScreen, WithoutACameraTheScannerEndsAtOnceAndTheCardSaysWhy)
{
    // Set before the sheet opens, because the camera made for the scan takes its behaviour from
    // this shared state.
    camera->configures = false;
    view->openNewItem();
    view->chooseTemplate(NativeVaultTemplate::card);
    VaultEditorPage* editor = view->editor();
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessGranted(); }));
    // The second round shows that a failed scan leaves nothing behind that would stop the next:
    // the button is there, a new sheet opens and the same notice comes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(editor->scanButton());
        editor->scanButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !editor->scanner(); }));
        // The session has to be cleared together with the sheet, so that a later outcome finds no
        // id to match.
        EXPECT_FALSE(editor->scanSession());
        EXPECT_EQ(editor->scanNotice(), u"The camera is unavailable. Enter your card details below.");
        EXPECT_EQ(view->editor(), editor);
        // Nothing of the sheet stays over the card.
        EXPECT_TRUE(waitUntil([&] { return editor->findChildren<NativeVaultCardScanner*>().isEmpty(); }));
    }
}

// Left with Escape, the scanner hands the card only what it trusted: a number once confirmed, an
// expiry it read as valid; and it says to check the details only once there is a number.
TEST_F(VaultScreen, EscapeHandsTheCardOnlyWhatTheScannerTrusted)
{
    const OCRLine number = line(grouped(visa), 0.45, 0.25);
    // Three frames to confirm the number, then a fourth with the given expiry beside it. The cases
    // built this way differ in the expiry alone.
    const auto confirmedThen = [&](const char* expiry) {
        return std::vector<std::vector<OCRLine>>{
            {number}, {number}, {number}, {number, line(QString::fromLatin1(expiry), 0.55, 0.25)}};
    };
    const QString check = QStringLiteral("Check the scanned details, then save when you’re ready.");
    // Two readings leave the number a candidate and nothing is handed over; the third confirms it.
    // There is no month 13, and 05/25 lies before the fixed June 2025, so both expiries are
    // dropped while the number is kept. 11/29 is good after a single reading.
    const struct {
        const char* name;
        std::vector<std::vector<OCRLine>> frames;
        QString number;
        QString expiry;
        std::optional<QString> notice;
    } cases[] = {
        {"a candidate read twice", {{number}, {number}}, QString(), QString(), std::nullopt},
        {"a number read three times", {{number}, {number}, {number}}, visa, QString(), check},
        {"a month that does not exist", confirmedThen("VALID THRU 13/28"), visa, QString(), check},
        {"a card expired last month", confirmedThen("VALID THRU 05/25"), visa, QString(), check},
        {"a good expiry seen once", confirmedThen("VALID THRU 11/29"), visa, QStringLiteral("11/29"), check},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new card on the same page, so nothing from the case before is in
        // the draft.
        view->openNewItem();
        view->chooseTemplate(NativeVaultTemplate::card);
        VaultEditorPage* editor = view->editor();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessGranted(); }));
        editor->scanButton()->click();
        ASSERT_TRUE(editor->scanner());
        ScannerModel& model = editor->scanner()->scanner()->model();
        ASSERT_TRUE(waitUntil([&] { return model.active() && !model.previewSize().isEmpty(); }));
        const QSizeF preview = model.previewSize();
        for (const auto& lines : c.frames)
            model.receiveFrame(lines, int(preview.width()), int(preview.height()));
        // A scan that completed would have delivered its values by the normal way, and Escape
        // would no longer be what is tested.
        ASSERT_TRUE(editor->scanner()) << "the scan ended by itself";
        QTest::keyClick(editor->scanner(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !editor->scanner(); }));
        EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::number), c.number);
        EXPECT_EQ(editor->model().draft().cardValue(NativeVaultCard::expiry), c.expiry);
        EXPECT_EQ(editor->scanNotice(), c.notice);
        view->back();
        // A card left open would carry its values into the next case, so the test stops here if
        // the editor is still there.
        ASSERT_FALSE(view->editor());
    }
}

// The chooser's note and a card's captions are short: they stay on one line, and the card's
// controls start at one edge.
TEST_F(VaultScreen, TheChoosersNoteAndACardsCaptionsStayOnOneLine)
{
    // A label of two lines is at least two line spacings high. With a spacing of 16, a height of
    // up to 31 counts as one line. A null label counts as failed.
    const auto oneLine = [](const QLabel* label) {
        return label && label->height() < 2 * label->fontMetrics().lineSpacing();
    };
    // Hidden labels are passed over, since they may never have been laid out and their height
    // would mean nothing.
    const auto labelled = [](const QWidget* in, const QString& text) -> const QLabel* {
        for (const QLabel* label : in->findChildren<QLabel*>())
            if (label->text() == text && label->isVisible())
                return label;
        return nullptr;
    };
    // One wide window and one narrow one: a caption that fits at 1280 may still wrap at 800.
    for (const int width : {1280, 800}) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        view->openNewItem();
        ASSERT_TRUE(view->chooser());
        // The new page is laid out on the event loop, so its labels are measured only after
        // pending events have run.
        QCoreApplication::processEvents();
        const QLabel* note = labelled(view->chooser(), QStringLiteral("Only you can reveal protected details."));
        ASSERT_TRUE(note);
        EXPECT_TRUE(oneLine(note)) << note->height() << " high";

        view->chooseTemplate(NativeVaultTemplate::card);
        VaultEditorPage* editor = view->editor();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessGranted(); }));
        QCoreApplication::processEvents();
        std::set<int> controlsStart;
        for (const QStringView caption :
             {NativeVaultCard::number, NativeVaultCard::expiry, NativeVaultCard::code, NativeVaultCard::name}) {
            const QLabel* label = labelled(editor->presetFields(), caption.toString());
            ASSERT_TRUE(label) << caption.toString().toStdString();
            EXPECT_TRUE(oneLine(label)) << caption.toString().toStdString() << " wraps, " << label->width() << " wide";
            // Takes the right edge of each caption in the editor's coordinates, as the labels may
            // have different parents. A set drops equal values, so a size of 1 means that the
            // captions end at one x and the controls beside them line up.
            controlsStart.insert(label->mapTo(editor, QPoint(label->width(), 0)).x());
        }
        EXPECT_EQ(controlsStart.size(), 1u);
        view->back();
    }
}

TEST_F(VaultScreen, ACardPageShowsOnlyWithCardAccessItsFaceEndsInTheLastFourAndItsNumberReadsInGroups)
{
    view->openRow(rowTitled(QStringLiteral("Everyday Visa")));
    NativeVaultDetailView* detail = view->detail();
    ASSERT_TRUE(detail);
    // The content is held back until the check of card access is answered, so the preview is asked
    // for only after that.
    ASSERT_TRUE(waitUntil([&] { return detail->cardAccessChecked(); }));
    EXPECT_TRUE(detail->contentShown());
    ASSERT_TRUE(detail->cardPreview());
    EXPECT_TRUE(detail->cardPreview()->accessibleName().startsWith(QStringLiteral("Visa, ending in ")));
    // Revealed, the number reads in the card's groups; copied, it is the digits alone.
    NativeVaultFieldView* number = rowLabelled(QStringLiteral("Card number"));
    ASSERT_TRUE(number);
    number->revealButton()->click();
    ASSERT_TRUE(waitUntil([&] { return number->secret().value().has_value(); }));
    EXPECT_EQ(number->shownValue(), u"4242 4242 4242 4242");
    // shownValue() is what the row says it shows; this looks for the label that really draws it.
    bool drawn = false;
    for (QLabel* label : number->findChildren<QLabel*>())
        drawn = drawn || label->text() == u"4242 4242 4242 4242";
    EXPECT_TRUE(drawn);
    number->copyButton()->click();
    // The copy leaves out the spaces, since forms that take a card number may refuse them.
    EXPECT_EQ(board.text(), u"4242424242424242");
    view->back();

    // Without the capability the page goes as soon as the check says so.
    cards = false;
    view->openRow(rowTitled(QStringLiteral("Everyday Visa")));
    ASSERT_TRUE(waitUntil([&] { return !view->detail(); }));
}

TEST_F(VaultScreen, ALinkedContactOpensTheContactsPageOrThePendingScreen)
{
    view->openRow(rowTitled(QStringLiteral("Mail")));
    // Changes a copy and puts it on the page, so the link to a contact needs no support from the
    // server.
    NativeVaultItem linked = view->detail()->item();
    linked.contact_id = QStringLiteral("c-42");
    linked.person_name = QStringLiteral("Grace Brewster Hopper");
    view->detail()->replaceItem(linked);
    ASSERT_TRUE(view->detail()->contactButton());
    // Initials come from the first two words, so "Grace Brewster Hopper" gives GB and not GH.
    EXPECT_EQ(NativeVaultDetailView::initials(linked.person_name), u"GB");
    view->detail()->contactButton()->click();
    // With no screen registered for contacts, the placeholder opens and the button still leads
    // somewhere.
    EXPECT_TRUE(qobject_cast<PendingScreen*>(view->contactPage()));
    view->back();

    std::optional<FeatureScreenContext> opened;
    // Registers a screen that records the context it is opened with. The function writes to a
    // local of this test, so the entry must not outlive it.
    FeatureScreens::add(FeatureScreen::contactDetail,
                        [&](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
                            opened = context;
                            return new QWidget(parent);
                        });
    view->detail()->contactButton()->click();
    // Taken out right after the click and before the first fatal check: the registry is shared,
    // and an early return would leave it calling into a finished test.
    FeatureScreens::remove(FeatureScreen::contactDetail);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, u"c-42");
    EXPECT_EQ(opened->route.initialSource, NativeContactSource::quibb);
    EXPECT_EQ(opened->token, token);
    EXPECT_TRUE(view->contactPage());
}

// Checks apply() on plain items, without a sheet or a camera: what it writes into the draft and
// which notice it returns for each way a scan can end.
TEST(VaultCardScanner, AnOutcomeAndWhatWasReadChangeOnlyTheCardsNumberAndExpiry)
{
    NativeVaultItem card;
    card.title = QStringLiteral("Card");
    card.kind = QStringLiteral("custom");
    card.template_ = QStringLiteral("card");
    // The card starts with one field, labelled "Number" and not yet concealed. Only its role ties
    // it to the card number, so a lookup by label would miss it.
    card.fields = {NativeVaultField{QStringLiteral("n-1"), QStringLiteral("Number"), QStringLiteral("text"), false,
                                    std::nullopt, QStringLiteral("card_number")}};
    const auto done = [](const char* number, std::optional<QString> expiry) {
        return ScanOutcome::completed({CardValidationStatus::valid, QString::fromLatin1(number), std::move(expiry)});
    };
    const QString check = QStringLiteral("Check the scanned details, then save when you’re ready.");
    const QString timedOut = QStringLiteral("No clear scan yet. Try again or enter the details below.");
    // What the scanner had read before it ended.
    const NativeVaultCardScanner::Reading nothing;
    const NativeVaultCardScanner::Reading expiry{std::nullopt, QStringLiteral("12/28")};
    const NativeVaultCardScanner::Reading both{QStringLiteral("4242424242424242"), QStringLiteral("11/29")};
    // A blank expiry counts as none. A completed scan gives the notice even with an empty number.
    // For other endings the notice follows the failure if there is one, or else whether a number
    // was read. A completed scan without an expiry takes the earlier reading's, as in the case
    // ending in 11/29, while its own 09/29 wins over it.
    const struct {
        ScanOutcome outcome;
        NativeVaultCardScanner::Reading read;
        std::optional<QString> notice;
        QString number;
        QString expiry;
    } cases[] = {
        {done("4111 1111 1111 1111", QStringLiteral("09/29")), nothing, check, QStringLiteral("4111111111111111"),
         QStringLiteral("09/29")},
        {done("4111 1111 1111 1111", QStringLiteral("  ")), nothing, check, QStringLiteral("4111111111111111"),
         QString()},
        {done("", std::nullopt), nothing, check, QString(), QString()},
        {ScanOutcome::cancelled(CancelReason::user), nothing, std::nullopt, QString(), QString()},
        {ScanOutcome::manualEntryRequested(), nothing, std::nullopt, QString(), QString()},
        {ScanOutcome::failed(ScannerFailure::cameraUnavailable), nothing,
         QStringLiteral("The camera is unavailable. Enter your card details below."), QString(), QString()},
        {ScanOutcome::timedOut(), nothing, timedOut, QString(), QString()},
        // A scan left before it completed keeps what it read; a completed one's own values come first.
        {ScanOutcome::cancelled(CancelReason::user), expiry, std::nullopt, QString(), QStringLiteral("12/28")},
        {ScanOutcome::manualEntryRequested(), expiry, std::nullopt, QString(), QStringLiteral("12/28")},
        {ScanOutcome::manualEntryRequested(), both, check, QStringLiteral("4242424242424242"), QStringLiteral("11/29")},
        {ScanOutcome::timedOut(), expiry, timedOut, QString(), QStringLiteral("12/28")},
        {done("4111 1111 1111 1111", std::nullopt), both, check, QStringLiteral("4111111111111111"),
         QStringLiteral("11/29")},
        {done("4111 1111 1111 1111", QStringLiteral("09/29")), both, check, QStringLiteral("4111111111111111"),
         QStringLiteral("09/29")},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, because apply() changes the draft in place.
        NativeVaultItem draft = card;
        EXPECT_EQ(NativeVaultCardScanner::apply(c.outcome, draft, c.read), c.notice);
        EXPECT_EQ(draft.cardValue(NativeVaultCard::number), c.number);
        EXPECT_EQ(draft.cardValue(NativeVaultCard::expiry), c.expiry);
        if (!c.number.isEmpty()) {
            // The number went into the field found by its role: same id and label, now concealed.
            EXPECT_EQ(draft.fields[0].id, u"n-1");
            EXPECT_EQ(draft.fields[0].label, u"Number");
            EXPECT_TRUE(draft.fields[0].concealed);
        }
        if (!c.expiry.isEmpty()) {
            // The card had no expiry field, so one is added behind the number. The count is a
            // fatal check because the next lines read the second field.
            ASSERT_EQ(draft.fields.size(), 2u);
            EXPECT_EQ(draft.fields[1].label, u"Expiration");
            EXPECT_EQ(draft.fields[1].role, u"card_expiry");
            EXPECT_FALSE(draft.fields[1].concealed);
        }
    }
    EXPECT_EQ(NativeVaultCardScanner::statusText(ScannerMessage::permissionDenied),
              u"Camera access is off. You can enter your card manually.");
    EXPECT_EQ(NativeVaultCardScanner::statusText(ScannerMessage::cameraUnavailable),
              ScannerMessages::defaultText(ScannerMessage::cameraUnavailable));
    const CardScannerConfiguration vault = NativeVaultCardScanner::configuration();
    // Invalid settings would make validate() throw, so the vault's own have to satisfy the
    // scanner's rules before the single values are looked at.
    EXPECT_NO_THROW(vault.validate());
    EXPECT_FALSE(vault.controls.manualEntryVisible);
    EXPECT_EQ(vault.timing.sessionTimeout, 30);
    EXPECT_FALSE(vault.partial.enabled);
    EXPECT_EQ(vault.appearance.numberDisplay, NumberDisplay::masked);
}

TEST(VaultCardPreview, TheFaceNeverShowsMoreThanTheLastFour)
{
    // Builds a card from pairs of role and value. The fields share the label "x", so the face can
    // find its values by role alone.
    const auto card = [](std::initializer_list<std::pair<const char*, const char*>> values) {
        NativeVaultItem item;
        item.template_ = QStringLiteral("card");
        for (const auto& [role, value] : values)
            item.fields.push_back(NativeVaultField::make(QStringLiteral("x"), QStringLiteral("text"), false,
                                                         QString::fromUtf8(value), QString::fromLatin1(role)));
        return item;
    };
    // A number decides the network: 4111 gives Visa although the item says Mastercard. The number
    // "12" is too short for a network or four digits, so the stored 9876 is used, and the stored
    // network is not. That one counts only without a number. Missing names and expiries get
    // placeholders, and a name is put in capitals.
    const struct {
        NativeVaultItem item;
        const char* network;
        const char* lastFour;
        const char* name;
        const char* expiry;
        const char* label;
    } cases[] = {
        {card({{"card_number", "4111 1111 1111 1234"}, {"card_network", "Mastercard"}, {"card_name", "ada lovelace"}}),
         "Visa", "1234", "ADA LOVELACE", "MM/YY", "Visa, ending in 1234"},
        {card({{"card_number", "12"},
               {"card_last_four", "9876"},
               {"card_network", "Mastercard"},
               {"card_expiry", "1/30"}}),
         "Card", "9876", "YOUR CARD", "1/30", "Card, ending in 9876"},
        {card({{"card_network", "Mastercard"}}), "Mastercard", "", "YOUR CARD", "MM/YY",
         "Mastercard, ending in not entered"},
        {card({{"card_number", "6011000000000000004"}}), "Discover", "0004", "YOUR CARD", "MM/YY",
         "Discover, ending in 0004"},
        {card({}), "Card", "", "YOUR CARD", "MM/YY", "Card, ending in not entered"},
    };
    for (const auto& c : cases) {
        const auto face = NativeVaultCardPreview::Face::of(c.item);
        EXPECT_EQ(face.networkName, QString::fromUtf8(c.network)) << c.label;
        EXPECT_EQ(face.lastFour, QString::fromUtf8(c.lastFour)) << c.label;
        EXPECT_EQ(face.name, QString::fromUtf8(c.name)) << c.label;
        EXPECT_EQ(face.expiry, QString::fromUtf8(c.expiry)) << c.label;
        EXPECT_EQ(face.accessibleLabel, QString::fromUtf8(c.label));
        // The widget is built from the same item, so its accessible name has to match the face
        // worked out above.
        NativeVaultCardPreview preview(c.item);
        // The height comes from the widget's own rule for a width of 360, so it is drawn in the
        // card's proportions.
        preview.resize(360, preview.heightForWidth(360));
        EXPECT_EQ(preview.accessibleName(), face.accessibleLabel);
        // Grabbing makes the widget paint, so the drawing also runs for the card with no values at
        // all.
        EXPECT_FALSE(preview.grab().isNull());
    }
}

} // namespace
} // namespace tessary::test
