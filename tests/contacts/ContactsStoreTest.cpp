#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/contacts/ContactText.h"
#include "TessaryCore/contacts/ContactsStore.h"
#include "tests/contacts/FakeContactsClient.h"
#include "tests/support/ModelMirror.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace std::chrono_literals;
using tessary::test::contactNamed;
using tessary::test::FakeContactsClient;
using tessary::test::pageOf;
using tessary::test::waitUntil;
using Status = ContactsStore::Status;
using Outcome = MiniAppLoadVisit::Outcome;

namespace {

class ContactsList : public ::testing::Test {
protected:
    // A bare page over the list's screen, shown: the page starts the reads of the store, and no row
    // widget pages on by itself.
    class Page : public MiniAppPage {
    public:
        using MiniAppPage::MiniAppPage;
        QString title() const override { return QStringLiteral("Contacts"); }
    };
    void open(std::optional<NativeContactSource> source = NativeContactSource::quibb)
    {
        page.reset();
        ContactsServices services;
        services.client = &client;
        services.clock = &clock;
        screen =
            new ContactsScreen(services, QStringLiteral("tok"), source, std::function<void(NativeContactSource)>(), 0);
        model = &screen->store();
        page = std::make_unique<Page>(screen);
        screen->attach(page.get());
        page->show();
    }
    // Lets the debounce pass and waits for the request it starts.
    void settle(size_t requests)
    {
        clock.advance(250ms);
        ASSERT_TRUE(waitUntil([&] { return client.pages.size() >= requests; }));
    }
    void answer(size_t request, NativeContactPage page)
    {
        client.pages[request].answer(std::move(page));
        ASSERT_TRUE(waitUntil([&] { return !model->loading(); }));
    }

    FakeContactsClient client;
    ManualClock clock;
    // The page owns it.
    ContactsScreen* screen = nullptr;
    std::unique_ptr<Page> page;
    ContactsStore* model = nullptr;
};

TEST_F(ContactsList, KeystrokesWithinTheWaitMakeOneRequestAndClearTheRowsAtOnce)
{
    open();
    settle(1);
    answer(0, pageOf(0, 3, false));
    EXPECT_EQ(model->contacts().size(), 3u);

    screen->search(QStringLiteral("a"));
    EXPECT_TRUE(model->contacts().empty()); // before any load ran
    EXPECT_EQ(model->status(), Status::nothing);
    clock.advance(100ms);
    screen->search(QStringLiteral("an"));
    clock.advance(100ms);
    screen->search(QStringLiteral("ann"));
    settle(2);
    EXPECT_EQ(client.pages.size(), 2u);
    EXPECT_EQ(client.pages[1].get<1>(), QStringLiteral("ann"));
    EXPECT_EQ(client.pages[1].get<2>(), 0);

    // White space at the ends and text past 256 characters change nothing.
    answer(1, pageOf(0, 1, false));
    screen->search(QStringLiteral("ann "));
    clock.advance(250ms);
    EXPECT_EQ(client.pages.size(), 2u);
    EXPECT_EQ(model->contacts().size(), 1u);

    const QString long300 = QString(300, u'x');
    screen->search(long300);
    settle(3);
    EXPECT_EQ(client.pages[2].get<1>().size(), 256);
    answer(2, pageOf(0, 1, false));
    QString changed = long300;
    changed[279] = u'y';
    screen->search(changed);
    clock.advance(250ms);
    EXPECT_EQ(client.pages.size(), 3u);
}

TEST_F(ContactsList, LateAnswersAreDroppedByEachOfTheThreeGuards)
{
    open();
    settle(1);
    screen->search(QStringLiteral("b")); // another identity
    client.pages[0].answer(pageOf(0, 5, false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->hasPage());
    settle(2);
    answer(1, pageOf(0, 2, true));

    // A load more superseded by an access-lost report.
    model->loadMore();
    ASSERT_EQ(client.pages.size(), 3u);
    model->accessLost(model->contacts().front(), std::make_exception_ptr(APIError::httpError(404, {})));
    client.pages[2].answer(pageOf(2, 5, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->contacts().size(), 1u);

    // A keyed load cancelled by the screen going away.
    page->refresh();
    clock.advance(250ms);
    ASSERT_EQ(client.pages.size(), 4u);
    page->hide();
    client.pages[3].answer(pageOf(0, 9, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->contacts().size(), 1u);
}

TEST_F(ContactsList, PagesMergeByKeyAndPagingStops)
{
    open();
    settle(1);
    answer(0, pageOf(0, 50, true));
    model->loadMore();
    EXPECT_EQ(client.pages[1].get<2>(), 50);
    NativeContactPage repeat = pageOf(45, 50, true); // five already shown
    answer(1, repeat);
    EXPECT_EQ(model->contacts().size(), 95u);
    EXPECT_EQ(model->consumed(), 100); // duplicates count
    model->loadMore();
    EXPECT_EQ(client.pages[2].get<2>(), 100);
    answer(2, pageOf(0, 0, true)); // empty: no more, whatever it says
    EXPECT_FALSE(model->more());
    model->loadMore();
    EXPECT_EQ(client.pages.size(), 3u);

    // Google stops when the token comes back unchanged.
    screen->choose(NativeContactSource::google);
    settle(4);
    answer(3, pageOf(0, 50, true, QStringLiteral("t1")));
    model->loadMore();
    EXPECT_EQ(client.pages[4].get<3>(), QStringLiteral("t1"));
    answer(4, pageOf(50, 50, true, QStringLiteral("t1")));
    EXPECT_FALSE(model->more());
    EXPECT_EQ(model->contacts().size(), 100u);

    // A reload keeps the rows until the first page replaces them.
    page->refresh();
    settle(6);
    EXPECT_EQ(model->contacts().size(), 100u);
    EXPECT_EQ(model->status(), Status::refreshing);
    EXPECT_FALSE(model->outcome());
    answer(5, pageOf(0, 10, false));
    EXPECT_EQ(model->contacts().size(), 10u);
    EXPECT_EQ(model->consumed(), 10);
}

TEST_F(ContactsList, FailuresClearTheRowsOnlyWhenAccessIsLost)
{
    struct Case {
        std::exception_ptr error;
        size_t rowsAfter;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {std::make_exception_ptr(APIError::networkError({})), 3, Outcome::partial},
        {std::make_exception_ptr(APIError::httpError(500, {})), 3, Outcome::partial},
        {std::make_exception_ptr(APIError::httpError(403, {})), 0, Outcome::error},
        {std::make_exception_ptr(APIError::httpError(409, {})), 0, Outcome::error},
        {std::make_exception_ptr(APIError::unauthorized()), 0, Outcome::error},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        page.reset();
        client.endAll();
        client.pages.clear();
        open();
        settle(1);
        answer(0, pageOf(0, 3, false));
        page->refresh();
        settle(2);
        client.pages[1].pending->answer(cases[i].error);
        ASSERT_TRUE(waitUntil([&] { return model->failed(); }));
        EXPECT_EQ(model->contacts().size(), cases[i].rowsAfter);
        EXPECT_EQ(model->status(), Status::failure);
        EXPECT_EQ(model->outcome(), cases[i].outcome);
        // Try again loads the first page at once.
        model->retry();
        EXPECT_EQ(client.pages.size(), 3u);
        EXPECT_EQ(client.pages[2].get<2>(), 0);
        EXPECT_FALSE(model->failed());
    }
}

TEST_F(ContactsList, TheDetailsAccessLossDropsOneRowOrTheList)
{
    open();
    settle(1);
    answer(0, pageOf(0, 3, false));
    model->accessLost(contactNamed(QStringLiteral("p1"), {}), std::make_exception_ptr(APIError::httpError(404, {})));
    ASSERT_EQ(model->contacts().size(), 2u);
    EXPECT_EQ(model->contacts()[1].id, QStringLiteral("p2"));
    EXPECT_FALSE(model->failed());
    model->accessLost(contactNamed(QStringLiteral("p0"), {}), std::make_exception_ptr(APIError::httpError(409, {})));
    EXPECT_TRUE(model->contacts().empty());
    EXPECT_TRUE(model->failed());
}

// A page of contacts known by their names.
NativeContactPage named(std::initializer_list<const char*> names, bool more)
{
    NativeContactPage page;
    for (const char* name : names)
        page.contacts.push_back(contactNamed(QString::fromLatin1(name).toLower(), QString::fromLatin1(name)));
    page.more = more;
    return page;
}

// A view of the list follows every edit of the store from the model's signals alone, each edit in
// its own terms: a further page's rows where their sections have them, a dropped contact with its
// header, a reload's shorter and changed rows; another query starts the rows over.
TEST_F(ContactsList, TheRowsFollowEachEditInItsOwnTerms)
{
    open();
    ContactRows rows(*model);
    test::ModelMirror mirror(rows);
    QStringList heard;
    QObject::connect(&rows, &QAbstractItemModel::modelReset,
                     [&] { heard << QStringLiteral("reset %1").arg(rows.rowCount()); });
    const auto log = [&](const char* kind) {
        return [&heard, kind](const QModelIndex&, int first, int last) {
            heard << QStringLiteral("%1 %2-%3").arg(QLatin1String(kind)).arg(first).arg(last);
        };
    };
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, log("inserted"));
    QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, log("removed"));
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        heard << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row());
    });
    const auto step = [&](const QStringList& expected, const std::vector<QString>& shown) {
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(mirror.rows, shown);
        EXPECT_EQ(mirror.read(), shown);
        heard.clear();
    };
    using Texts = std::vector<QString>;

    settle(1);
    answer(0, named({"Ann", "Cid", "Eve"}, true));
    step({"reset 6"}, Texts{"A", "Ann", "C", "Cid", "E", "Eve"});

    model->loadMore();
    answer(1, named({"Amy", "Cid", "Dan", "Fay"}, false)); // Cid is shown already
    step({"inserted 2-2", "inserted 5-6", "inserted 9-10"},
         Texts{"A", "Ann", "Amy", "C", "Cid", "D", "Dan", "E", "Eve", "F", "Fay"});

    const auto gone = std::make_exception_ptr(APIError::httpError(404, {}));
    model->accessLost(contactNamed(QStringLiteral("dan"), {}), gone);
    step({"removed 5-6"}, Texts{"A", "Ann", "Amy", "C", "Cid", "E", "Eve", "F", "Fay"});
    model->accessLost(contactNamed(QStringLiteral("amy"), {}), gone);
    step({"removed 2-2"}, Texts{"A", "Ann", "C", "Cid", "E", "Eve", "F", "Fay"});

    // A reload brings the first page back, one of its contacts edited.
    page->refresh();
    settle(3);
    NativeContactPage first = named({"Ann", "Cid", "Eve"}, true);
    first.contacts[1].fields.company = QStringLiteral("Northwind");
    answer(2, first);
    step({"removed 6-7", "changed 3-3"}, Texts{"A", "Ann", "C", "Cid", "E", "Eve"});

    // Another query hides the rows at once; its first page starts them over.
    screen->search(QStringLiteral("e"));
    step({"reset 0"}, Texts{});
    settle(4);
    answer(3, named({"Eve", "Bea"}, false));
    step({"reset 4"}, Texts{"B", "Bea", "E", "Eve"});
}

TEST_F(ContactsList, StatusAreaAndOutcome)
{
    open(std::nullopt);
    EXPECT_EQ(model->source(), NativeContactSource::iphone);
    EXPECT_EQ(model->status(), Status::nothing); // during the wait
    settle(1);
    EXPECT_EQ(model->status(), Status::skeleton);
    NativeContactPage disconnected;
    disconnected.connected = false;
    answer(0, disconnected);
    EXPECT_EQ(model->status(), Status::connect);
    EXPECT_EQ(model->outcome(), Outcome::accessRequired);

    screen->saved(); // a list that picks its source shows the saved contacts
    EXPECT_EQ(model->source(), NativeContactSource::quibb);
    settle(2);
    answer(1, pageOf(0, 0, false));
    EXPECT_EQ(model->status(), Status::empty);
    EXPECT_EQ(model->outcome(), Outcome::empty);
    page->refresh();
    settle(3);
    answer(2, pageOf(0, 2, true));
    EXPECT_EQ(model->status(), Status::loadingMore);
    EXPECT_EQ(model->outcome(), Outcome::ready);

    // A fixed source stays on a saved contact; a new token clears the rows and starts over.
    page.reset();
    client.endAll();
    client.pages.clear();
    open(NativeContactSource::google);
    settle(1);
    answer(0, pageOf(0, 2, false));
    screen->saved();
    EXPECT_EQ(model->source(), NativeContactSource::google);
    model->setToken(QStringLiteral("other"));
    page->runKeyed();
    EXPECT_TRUE(model->contacts().empty());
    settle(2);
    EXPECT_EQ(client.pages.back().get<4>(), QStringLiteral("other"));
    EXPECT_EQ(client.pages.back().get<2>(), 0);
}

TEST(ContactText, InitialsAndSections)
{
    struct Case {
        const char* name;
        const char* company;
        const char* phone;
        bool owner;
        const char* initials;
        const char* section;
    };
    const std::vector<Case> cases{
        {"Juniper Vale", "", "", false, "JV", "J"},
        {"juniper rose vale", "", "", false, "JR", "J"},
        {"  juniper  ", "", "", false, "J", "#"}, // the first character is a space
        {"Juniper\nVale", "", "", false, "JV", "J"},
        {"", "Acme Tools", "", false, "AT", "A"},
        {"", "", "+1 415 555 0100", false, "+4", "#"},
        {"", "", "", true, "M", "M"},
        {"", "", "", false, "UC", "U"},
        {"   ", "", "", false, "", "#"},
        {"élodie", "", "", false, "É", "É"},
        {"E\u0301lise", "", "", false, "E\u0301", "\u00c9"}, // the section letter is composed
        {"ßandra", "", "", false, "SS", "SS"},
        {"3M", "", "", false, "3", "#"},
        {"\U0001F600 Smile", "", "", false, "\U0001F600S", "#"},
    };
    for (const Case& c : cases) {
        NativeContact contact;
        contact.fields.name = QString::fromUtf8(c.name);
        contact.fields.company = QString::fromUtf8(c.company);
        if (*c.phone)
            contact.fields.phones = {NativeContactValue{{}, QString::fromUtf8(c.phone), std::nullopt}};
        contact.isOwner = c.owner;
        EXPECT_EQ(ContactText::initials(contact), QString::fromUtf8(c.initials)) << c.name;
        EXPECT_EQ(ContactText::sectionLetter(contact), QString::fromUtf8(c.section)) << c.name;
    }

    // "#" first, accented capitals after Z, rows in the backend's order.
    ContactSections sections;
    std::vector<NativeContact> rows;
    // "É" written as one code point and as "E" with a combining accent heads one section.
    for (const char* name : {"Zed", "\u00c9lan", "7 Eleven", "Zara", "Abe", "E\u0301mile"})
        rows.push_back(contactNamed(QString::fromUtf8(name), QString::fromUtf8(name)));
    sections.extend(rows, 0);
    QStringList letters;
    for (const auto* section : sections.ordered())
        letters.append(section->letter);
    EXPECT_EQ(letters, (QStringList{"#", "A", "Z", QString::fromUtf8("\u00c9")}));
    EXPECT_EQ(sections.ordered()[2]->rows, (std::vector<qsizetype>{0, 3}));
    EXPECT_EQ(sections.ordered()[3]->rows, (std::vector<qsizetype>{1, 5}));
    EXPECT_EQ(ContactText::query(QString::fromUtf8("  \u00e9\u0301x\n")), QString::fromUtf8("\u00e9\u0301x"));
}

} // namespace
