// A wide window's pages as a user meets them: the contacts' rows, their dividers and their search, and the vault's
// item editor, each stay inside the width of their kind of page, centred in the window.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ContactsModule.h"

#include <QColor>

namespace tessary::e2e {
namespace {

class PageWidthRoads : public WideWindowRoad {
protected:
    // What of `shown` lies outside a column `width` wide centred in the window's frame.
    static QStringList outside(const QRect& frame, int width, const std::vector<Element>& shown)
    {
        const int left = frame.center().x() - width / 2;
        const int right = left + width;
        QStringList out;
        for (const Element& e : shown)
            if (e.rect.left() < left - 1 || e.rect.right() > right + 1)
                out << QStringLiteral("%1 \"%2\" %3..%4").arg(e.role, e.shown()).arg(e.rect.left()).arg(e.rect.right());
        return out;
    }
};

TEST_F(PageWidthRoads, ContactsRowsAndAVaultEditorStayInsideTheirColumns)
{
    server->module<standin::ContactsModule>().seededSaved = 20;
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const auto frame = app.waitFor(Match::named({}, QStringLiteral("frame")));
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->rect.width(), 1280) << "a window as wide as the screen";

    // Contacts: a list page, 820 wide.
    ASSERT_TRUE(openTile(app, QStringLiteral("Contacts")));
    ASSERT_TRUE(app.check(Match::named(QStringLiteral("Quibb"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Ada Abbott"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    shot(QStringLiteral("contacts-wide"));
    std::vector<Element> shown;
    for (const Element& e : app.elements())
        if ((e.role == u"list item" && !e.rect.isEmpty()) || e.name == u"Search contacts" || e.name == u"New contact")
            shown.push_back(e);
    ASSERT_GT(shown.size(), 5u) << app.dump().toStdString();
    QStringList out = outside(frame->rect, 820, shown);
    EXPECT_TRUE(out.isEmpty()) << out.join(QStringLiteral(", ")).toStdString();
    for (const Element& e : shown) {
        if (e.role == u"list item") {
            EXPECT_NEAR(e.rect.width(), 820, 2) << e.shown().toStdString() << ": a row across the column";
        }
    }
    // The rows' dividers end where the search row and the source picker end, inside the rows' insets.
    const auto picker = app.find(Match::named(QStringLiteral("Contact source")));
    ASSERT_TRUE(picker) << app.dump().toStdString();
    const QImage screen = desktop->screenshot();
    const QRgb separator = QColor(QStringLiteral("#D7D9CF")).rgb(); // the separator of the light appearance
    int dividers = 0;
    for (const Element& e : shown) {
        if (e.role != u"list item" || !e.name.contains(u' '))
            continue;
        for (int y = e.rect.bottom() - 1; y <= e.rect.bottom() + 1; ++y) {
            int left = -1;
            int right = -1;
            for (int x = frame->rect.left(); x <= frame->rect.right(); ++x)
                if (screen.pixel(x, y) == separator) {
                    left = left < 0 ? x : left;
                    right = x;
                }
            if (right - left < 200)
                continue;
            ++dividers;
            EXPECT_LE(right, picker->rect.right() + 1)
                << e.shown().toStdString() << "'s divider " << left << ".." << right;
            EXPECT_GE(left, picker->rect.left()) << e.shown().toStdString();
        }
    }
    EXPECT_GT(dividers, 3) << "the rows' dividers were seen";
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Search contacts"), QStringLiteral("text"))));

    // The vault's item editor: a form page, 640 wide.
    ASSERT_TRUE(openTile(app, QStringLiteral("Vault")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Bluejay Miles"), QStringLiteral("list item"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Save to vault")))) << app.dump().toStdString();
    shot(QStringLiteral("vault-editor-wide"));
    shown.clear();
    for (const Element& e : app.elements())
        if ((e.role == u"text" && !e.rect.isEmpty()) || e.name == u"Save to vault")
            shown.push_back(e);
    ASSERT_GE(shown.size(), 3u) << app.dump().toStdString();
    out = outside(frame->rect, 640, shown);
    EXPECT_TRUE(out.isEmpty()) << out.join(QStringLiteral(", ")).toStdString();
}

} // namespace
} // namespace tessary::e2e
