// How the screens look to a user who moves by the keys and reads where the backs go: the control with the
// keys shows the focus ring, at both window sizes, and a click shows none; every back says where it goes and
// there is one; saved contacts show one scroll bar and no idle loading line; GitHub's status is the kit's
// picker inside the column.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ContactsModule.h"

namespace tessary::e2e {
namespace {

// The ring round a control: the accent a few pixels outside the middle of each of its sides.
bool ringRound(const QImage& screen, const QRect& control)
{
    const QPoint c = control.center();
    const struct {
        QPoint edge;
        QPoint out;
    } sides[] = {{{c.x(), control.top()}, {0, -1}},
                 {{c.x(), control.bottom()}, {0, 1}},
                 {{control.left(), c.y()}, {-1, 0}},
                 {{control.right(), c.y()}, {1, 0}}};
    for (const auto& side : sides) {
        bool inked = false;
        for (int step = 1; step <= 6 && !inked; ++step) {
            const QPoint p = side.edge + side.out * step;
            inked = screen.rect().contains(p) && nearRingInk(screen.pixel(p));
        }
        if (!inked)
            return false;
    }
    return true;
}

// No ring round a control: no accent just outside any of its sides.
bool noRingRound(const QImage& screen, const QRect& control)
{
    const QPoint c = control.center();
    for (const QPoint& p : {QPoint(c.x(), control.top() - 3), QPoint(c.x(), control.bottom() + 3),
                            QPoint(control.left() - 3, c.y()), QPoint(control.right() + 3, c.y())})
        if (screen.rect().contains(p) && nearRingInk(screen.pixel(p)))
            return false;
    return true;
}

class LooksRoads : public WideWindowRoad {
protected:
    // The element that has the keys, once the keys stand on one named otherwise than `left`.
    std::optional<Element> keysMovedFrom(App& app, const QString& left)
    {
        std::optional<Element> focused;
        app.waitUntil([&] {
            focused.reset();
            for (const Element& e : app.elements())
                if (e.focused && (e.role == u"push button" || e.role == u"check box") && e.name != left)
                    focused = e;
            return focused.has_value();
        });
        return focused;
    }

    // The screen once the ring stands round the control (or, `shown` false, once it does not).
    bool ringShows(App& app, const Element& control, bool shown)
    {
        return app.waitUntil([&] {
            const QImage screen = desktop->screenshot();
            return shown ? ringRound(screen, control.rect) : noRingRound(screen, control.rect);
        });
    }

    std::vector<Element> backs(App& app)
    {
        std::vector<Element> found;
        for (const Element& e : app.elements())
            if (e.role == u"push button" && e.name == u"Back")
                found.push_back(e);
        return found;
    }
    // The one back control on the screen, once it says it goes to `to`.
    bool oneBackTo(App& app, const QString& to)
    {
        const bool said = app.waitUntil([&] {
            const auto shown = backs(app);
            return shown.size() == 1 && shown.front().description == to;
        });
        if (!said)
            return fail(app, "not one back control saying where it goes");
        return true;
    }

    // Your assistant's name edited, then the keys: Tab goes to the first colour, Ctrl+Q asks first, and Tab
    // moves from "Keep editing" to "Discard changes"; each shows the ring as it has the keys, and a click
    // gives the keys without it.
    void walkTheKeys(const char* size)
    {
        App& app = launch();
        ASSERT_TRUE(signIn(app));
        desktop->key(QStringLiteral("ctrl+comma"));
        ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Your assistant"), QStringLiteral("push button"))))
            << app.dump().toStdString();
        ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Name"), QStringLiteral("text")), QStringLiteral("Wren")))
            << app.dump().toStdString();

        desktop->key(QStringLiteral("Tab"));
        const auto colour = keysMovedFrom(app, QString());
        ASSERT_TRUE(colour) << app.dump().toStdString();
        EXPECT_TRUE(ringShows(app, *colour, true)) << colour->name.toStdString();
        shot(QStringLiteral("ring-colour-%1").arg(QString::fromLatin1(size)));

        desktop->key(QStringLiteral("ctrl+q"));
        const auto keep = app.waitFor(Match::button(QStringLiteral("Keep editing")));
        const auto discard = app.waitFor(Match::button(QStringLiteral("Discard changes")));
        ASSERT_TRUE(keep && discard) << app.dump().toStdString();
        ASSERT_TRUE(app.waitUntil([&] {
            const auto now = app.find(Match::button(QStringLiteral("Keep editing")));
            return now && now->focused;
        })) << "the question opens on the safe answer";
        EXPECT_TRUE(ringShows(app, *keep, false)) << "the program put the keys there: no ring";
        desktop->key(QStringLiteral("Tab"));
        ASSERT_TRUE(app.waitUntil([&] {
            const auto now = app.find(Match::button(QStringLiteral("Discard changes")));
            return now && now->focused;
        }));
        EXPECT_TRUE(ringShows(app, *discard, true)) << "Tab shows where the keys went";
        EXPECT_TRUE(ringShows(app, *keep, false));
        shot(QStringLiteral("ring-discard-%1").arg(QString::fromLatin1(size)));
        desktop->key(QStringLiteral("shift+Tab"));
        EXPECT_TRUE(ringShows(app, *keep, true));
        EXPECT_TRUE(ringShows(app, *discard, false));
        desktop->key(QStringLiteral("Escape"));
        ASSERT_TRUE(app.waitGone(Match::button(QStringLiteral("Discard changes")))) << app.dump().toStdString();

        // A click gives the keys, and no ring.
        const auto blue = app.waitFor(Match::named(QStringLiteral("Blue"), QStringLiteral("check box")));
        ASSERT_TRUE(blue) << app.dump().toStdString();
        desktop->click(blue->rect.center());
        ASSERT_TRUE(app.waitUntil([&] {
            const auto now = app.find(Match::named(QStringLiteral("Blue"), QStringLiteral("check box")));
            return now && now->focused;
        })) << app.dump().toStdString();
        EXPECT_TRUE(ringShows(app, *blue, false));
    }
};

class LooksRoadsSmall : public LooksRoads {
protected:
    QSize screenSize() const override { return {800, 600}; }
};

TEST_F(LooksRoads, TheKeysShowWhereTheyStandAndAClickShowsNothing)
{
    walkTheKeys("wide");
}

TEST_F(LooksRoadsSmall, TheKeysShowWhereTheyStandAndAClickShowsNothing)
{
    walkTheKeys("small");
}

// A connection's page goes back to Connections and says so; a file's page and a store listing's have the
// bar's one back, named for where it goes, and stand in the reader's column.
TEST_F(LooksRoads, EveryBackSaysWhereItGoesAndThereIsOne)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const auto frame = app.waitFor(Match::named({}, QStringLiteral("frame")));
    ASSERT_TRUE(frame);
    const int middle = frame->rect.center().x();
    const auto inReaderColumn = [&](const Element& e) {
        return e.rect.left() >= middle - 380 && e.rect.right() <= middle + 380;
    };

    ASSERT_TRUE(openAvailableConnections(app));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("GitHub")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Connect GitHub")))) << app.dump().toStdString();
    ASSERT_TRUE(oneBackTo(app, QStringLiteral("Connections")));
    shot(QStringLiteral("back-connection"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Available"), QStringLiteral("check box"))))
        << "back on Connections\n"
        << app.dump().toStdString();
    ASSERT_TRUE(oneBackTo(app, QStringLiteral("Settings")));
    desktop->key(QStringLiteral("Escape"));
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Available"), QStringLiteral("check box"))));

    ASSERT_TRUE(openTile(app, QStringLiteral("Files")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Notes.txt"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    const auto preview = app.waitFor(Match::button(QStringLiteral("Preview & share")));
    ASSERT_TRUE(preview) << app.dump().toStdString();
    ASSERT_TRUE(oneBackTo(app, QStringLiteral("Files")));
    EXPECT_TRUE(inReaderColumn(*preview)) << preview->rect.left() << ".." << preview->rect.right();
    shot(QStringLiteral("back-file"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("File type")))) << app.dump().toStdString();
    EXPECT_TRUE(backs(app).empty()) << "the library's way out is the bar's close button";
    desktop->key(QStringLiteral("Escape"));

    ASSERT_TRUE(openTile(app, QStringLiteral("Connect Store")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("View Gmail")))) << app.dump().toStdString();
    const auto get = app.waitFor(Match::button(QStringLiteral("Get")));
    ASSERT_TRUE(get) << app.dump().toStdString();
    ASSERT_TRUE(oneBackTo(app, QStringLiteral("Connect Store")));
    EXPECT_TRUE(inReaderColumn(*get));
    shot(QStringLiteral("back-store"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    EXPECT_TRUE(app.waitFor(Match::named(QStringLiteral("Search apps"), QStringLiteral("text"))))
        << app.dump().toStdString();
}

// Saved contacts: the list's scroll bar is the one bar, and nothing says a page loads until the list is
// scrolled to its end, where the next page comes.
TEST_F(LooksRoads, SavedContactsShowOneScrollBarAndLoadAtTheEnd)
{
    auto& contacts = server->module<standin::ContactsModule>();
    contacts.seededSaved = 80;
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Quibb"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    const auto list = app.waitFor(Match::named(QStringLiteral("Contacts"), QStringLiteral("list")));
    ASSERT_TRUE(list) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Ada Abbott"), QStringLiteral("list item"))));
    const auto pages = [&] {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.method == "GET" && r.target.startsWith("/api/v1/contacts/saved") ? 1 : 0;
        return n;
    };
    const int first = pages();
    shot(QStringLiteral("contacts-saved"));
    // Nothing under the list, where the status stands: no second scroll bar, no loading line.
    const QRect under(list->rect.left() - 24, list->rect.bottom(), list->rect.width() + 48, 2000);
    for (const Element& e : app.elements()) {
        EXPECT_NE(e.name, QStringLiteral("Loading more contacts")) << "nothing loads";
        EXPECT_NE(e.text, QStringLiteral("Loading more contacts"));
        EXPECT_FALSE(e.role == u"scroll bar" && e.rect.intersects(under)) << app.dump().toStdString();
    }

    desktop->scroll(list->rect.center(), 200);
    EXPECT_TRUE(app.waitUntil([&] { return pages() > first; })) << "the end of the list loads the next page";
}

// GitHub's issues: the status is the kit's picker, inside the list's column, and choosing a status reads
// the issues in it.
TEST_F(LooksRoads, GitHubsStatusPickerStandsInTheColumn)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    connectEveryProvider();
    ASSERT_TRUE(openTile(app, QStringLiteral("GitHub")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Issues"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    // The picker reads its choice; beside its label it stands inside the rows' insets.
    const auto picker = app.waitFor(Match::named(QStringLiteral("Open"), QStringLiteral("combo box")));
    const auto label = app.waitFor(Match::named(QStringLiteral("Status"), QStringLiteral("label")));
    const auto list = app.waitFor(Match::named({}, QStringLiteral("list")));
    ASSERT_TRUE(picker && label && list) << app.dump().toStdString();
    EXPECT_GE(label->rect.left(), list->rect.left() + 20);
    EXPECT_LE(picker->rect.right(), list->rect.right() - 20);
    EXPECT_LT(picker->rect.width(), list->rect.width() / 2) << "as wide as its choices";
    shot(QStringLiteral("github-issues"));

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Open"), QStringLiteral("combo box"))));
    desktop->key(QStringLiteral("Down"));
    desktop->key(QStringLiteral("Return"));
    EXPECT_TRUE(app.waitUntil([&] {
        for (const auto& r : server->requests())
            if (r.target.contains("/github/collection") && r.target.contains("kind=issues")
                && r.target.contains("state=closed"))
                return true;
        return false;
    })) << app.dump().toStdString();
}

} // namespace
} // namespace tessary::e2e
