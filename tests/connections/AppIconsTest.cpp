/*
 * Checks which picture an app icon shows and where that picture comes from. The first two tests
 * paint icons into an off-screen image and compare pixels, with a canned artwork source in place
 * of the catalogue. The later ones run on the connections fixture: a summary reaches the store
 * through a refresh, and the icon source and the open-app button then follow the store. Order
 * matters there, since an edited summary has to be scripted before the refresh that is meant to
 * read it.
 */
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/features/connections/ConnectionScreens.h"
#include "Tessary/features/connections/ConnectorIconSource.h"
#include "Tessary/features/connections/ui/ConnectionLogo.h"
#include "Tessary/features/connections/ui/NativeConnectedAppActions.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/MiniAppIconArt.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace tessary::test {
namespace {

// Catalogue art handed over as given, so the drawing rules can be read off the pixels.
class FixedArtwork : public MiniAppArtworkSource {
public:
    // Returned unchanged for whatever id, size and theme is asked; nullopt plays a catalogue that
    // has nothing for the id.
    std::optional<MiniAppArtwork> art;
    // Ids in the order the painter asked for them, so a test can also prove that it did not ask at
    // all.
    QStringList asked;
    std::optional<MiniAppArtwork> artwork(const QString& catalogID, int, bool) override
    {
        asked << catalogID;
        return art;
    }
};

// Paints one icon on a transparent square and returns the pixels. A pixel the painter leaves alone
// keeps alpha 0, which is how the rounded corner is detected. With the default side of 80,
// coordinate 40 is the middle in both directions.
QImage drawn(const QString& id, const std::optional<QString>& provider, MiniAppArtworkSource* source,
             ThemeTraits traits = {}, int side = 80)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MiniAppIconArt::paint(painter, QRectF(0, 0, side, side), id, provider, source, traits);
    // Painting has to end before the image is handed on, because the painter still refers to it.
    painter.end();
    return image;
}

// Compares the three colour channels one by one and ignores alpha. With the default tolerance of
// 12, a red of 243 still matches 255 and a red of 242 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(AppIcons, TheArtIsChosenByIdAndProviderInItsFixedOrder)
{
    const std::optional<QString> none;
    // A row holds id, provider and expected asset, where a null asset means that no watercolour is
    // used. Both contacts rows lead to the same asset, one with a provider and one without, so a
    // provider alone does not rule the built-in art out.
    const struct {
        const char* id;
        std::optional<QString> provider;
        std::optional<QString> asset;
    } table[] = {
        {"settings", none, QStringLiteral("watercolor-settings")},
        {"connector-store", none, QStringLiteral("watercolor-connector-store")},
        {"invites", none, QStringLiteral("watercolor-invites")},
        {"iphone-contacts", QStringLiteral("native-contacts"), QStringLiteral("watercolor-contacts")},
        {"native-contacts", none, QStringLiteral("watercolor-contacts")},
        {"gmail", QStringLiteral("gmail"), none},
        {"email", QStringLiteral("gmail"), none}, // a provider means a connector, not the built-in art
        {"unknown-app", none, none},
    };
    for (const auto& row : table)
        EXPECT_EQ(MiniAppIconArt::watercolorAsset(QString::fromLatin1(row.id), row.provider), row.asset) << row.id;

    // The watercolour art ignores whatever the catalogue holds and draws no edge.
    FixedArtwork source;
    // Solid red would show in the comparison below if the painter mixed it in, and the empty
    // request list proves that the source is not even consulted.
    source.art = MiniAppArtwork{{Qt::red}, Qt::white, {}, false, 1};
    EXPECT_EQ(drawn(QStringLiteral("settings"), none, &source), drawn(QStringLiteral("settings"), none, nullptr));
    EXPECT_TRUE(source.asked.isEmpty());
    EXPECT_EQ(qAlpha(drawn(QStringLiteral("settings"), none, nullptr).pixel(0, 0)), 0) << "rounded corners";

    // Glyph tiles: the green bank of "money", the pink heart of Desktop Health, on their gradients.
    const QImage money = drawn(QStringLiteral("money"), QStringLiteral("link"), nullptr);
    // The tolerances of 40 and 30 are wide because these points lie on a gradient, where the
    // colour changes with the position; the heart is held to the default 12.
    EXPECT_TRUE(near(money.pixelColor(20, 8), QColor("#8be98b"), 40));
    const QImage moneyDark = drawn(QStringLiteral("money"), QStringLiteral("link"), nullptr, {.dark = true});
    EXPECT_TRUE(near(moneyDark.pixelColor(40, 70), QColor("#133624"), 30));
    const QImage health = drawn(QStringLiteral("health"), QStringLiteral("apple-health"), nullptr);
    EXPECT_TRUE(near(health.pixelColor(40, 40), QColor("#FF2D55")));
    EXPECT_TRUE(near(health.pixelColor(10, 40), Qt::white));

    // Alpha is a rounded share of 255: 0.3 gives 76.5 and so 77, 0.1 gives 25.5 and so 26, and
    // 0.035 gives 8.925 and so 9.
    EXPECT_EQ(MiniAppIconArt::edgeColour(true, true).alpha(), qRound(255 * 0.3));
    EXPECT_EQ(MiniAppIconArt::edgeColour(true, false).alpha(), qRound(255 * 0.1));
    EXPECT_EQ(MiniAppIconArt::edgeColour(false, true), QColor(0, 0, 0, qRound(255 * 0.035)));
}

// Changes one source object step by step, so the order of the steps matters: coloured art first,
// then the same art as a template, then an empty image.
TEST(AppIcons, CatalogueArtworkSitsOnItsPaletteAtItsScaleAndTemplatesTakeTheForeground)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    FixedArtwork source;
    // In order: palette, foreground, image, template flag and scale. Three different colours let a
    // single pixel tell which of them was painted.
    source.art = MiniAppArtwork{{QColor("#336699")}, QColor(Qt::blue), red, false, 0.6};
    const QImage plain = drawn(QStringLiteral("notion"), QStringLiteral("notion"), &source);
    EXPECT_EQ(source.asked, QStringList{"notion"});
    EXPECT_TRUE(near(plain.pixelColor(40, 40), Qt::red));
    // 0.6 of 80: a 48-point square in the middle, the palette around it.
    EXPECT_TRUE(near(plain.pixelColor(12, 40), QColor("#336699")));
    // The 48-point square runs from 16 to 64, so x = 20 lies inside it and x = 12 lies outside.
    EXPECT_TRUE(near(plain.pixelColor(20, 40), Qt::red));

    // As a template the image gives only its shape, so the solid red square comes out in the blue
    // foreground.
    source.art->templated = true;
    EXPECT_TRUE(near(drawn(QStringLiteral("notion"), QStringLiteral("notion"), &source).pixelColor(40, 40), Qt::blue));

    // Artwork still loading (or refused): the glyph tile shows.
    source.art->image = QImage();
    // Compared with a null source instead of a fixed colour, so the check holds whatever the glyph
    // tile looks like. At x = 10 the entry's palette would show if it were still painted.
    EXPECT_EQ(drawn(QStringLiteral("notion"), QStringLiteral("notion"), &source).pixelColor(10, 40),
              drawn(QStringLiteral("notion"), QStringLiteral("notion"), nullptr).pixelColor(10, 40));
}

class ConnectorIcons : public ConnectionsFixture { };

// Alters one address in an otherwise ordinary summary and refreshes once, so that a loadable and a
// refused artwork address are tested against the same catalogue.
TEST_F(ConnectorIcons, ArtworkComesFromTheStoresCatalogueAndAClimbingPathNeverLoads)
{
    // Declared first so that it outlives the icon source built on it.
    ConnectorArtworkCache cache;
    ConnectorIconSource icons(*store, cache);
    EXPECT_FALSE(icons.artwork(QStringLiteral("gmail"), 80, false)) << "no catalogue before the first refresh";
    int changes = 0;
    QObject::connect(&icons, &MiniAppArtworkSource::changed, [&] { ++changes; });

    // QJsonObject values are copies, so after the innermost one is changed each level has to be
    // inserted back into its parent. Without one of these inserts the summary would go out
    // unchanged.
    QJsonObject summary = module().summary(user);
    QJsonObject catalogue = summary.value(QStringLiteral("connector_catalog")).toObject();
    QJsonObject notion = catalogue.value(QStringLiteral("notion")).toObject();
    QJsonObject symbol = notion.value(QStringLiteral("symbol")).toObject();
    // %2e%2e is a percent-encoded pair of dots, so once decoded the path would climb out of the
    // artwork folder.
    symbol.insert(QStringLiteral("light_url"), QStringLiteral("/api/v1/connections/artwork/%2e%2e/secret.png"));
    notion.insert(QStringLiteral("symbol"), symbol);
    catalogue.insert(QStringLiteral("notion"), notion);
    summary.insert(QStringLiteral("connector_catalog"), catalogue);
    server->script("GET", QStringLiteral("/api/v1/connections/summary"),
                   standin::Scripted{.status = 200, .body = QJsonDocument(summary).toJson()});
    runTask(store->refresh(token));
    EXPECT_GT(changes, 0) << "a new catalogue redraws the icons";

    // The entry and its palette are there directly after the refresh, while the image may arrive
    // later.
    auto gmail = icons.artwork(QStringLiteral("gmail"), 80, false);
    ASSERT_TRUE(gmail);
    EXPECT_FALSE(gmail->background.empty());
    // Each poll asks for the artwork again, because the value returned earlier is a snapshot and
    // does not fill in when the image arrives.
    ASSERT_TRUE(waitUntil([&] { return !icons.artwork(QStringLiteral("gmail"), 80, false)->image.isNull(); }));
    EXPECT_TRUE(icons.artwork(QStringLiteral("gmail"), 80, true)) << "the dark palette too";

    // The refused address costs the entry only its image; the entry itself is still returned. An
    // idle cache and an empty request log show that the address was neither queued nor requested.
    const auto climbing = icons.artwork(QStringLiteral("notion"), 80, false);
    ASSERT_TRUE(climbing);
    EXPECT_TRUE(climbing->image.isNull());
    EXPECT_FALSE(cache.busy()) << "a refused address is never fetched";
    EXPECT_TRUE(requestsTo("GET", "/api/v1/connections/artwork/%2e").isEmpty());
}

// Covers the logo's geometry, then the open-app button in two surroundings: below a
// ScreenEnvironment with an open action, and inside a NavigationStack without one.
TEST_F(ConnectorIcons, LogoAndTheOpenAppAction)
{
    // This art is inset by 4 on each side, which leaves 36 of the 44 points; the one below fills
    // all 44.
    EXPECT_EQ(ConnectionLogo(QStringLiteral("quibb")).artRect(), QRectF(4, 4, 36, 36));
    EXPECT_EQ(ConnectionLogo(QStringLiteral("gmail")).artRect(), QRectF(0, 0, 44, 44));
    EXPECT_TRUE(ConnectionLogo(QStringLiteral("gmail")).accessibleName().isEmpty());

    // An id that belongs to no known app leaves the button hidden instead of showing an action
    // that leads nowhere.
    NativeConnectedAppActions unknown(QStringLiteral("no-such-app"), *store, &ConnectionScreens::openApp);
    EXPECT_FALSE(unknown.known());
    EXPECT_TRUE(unknown.isHidden());

    // The label follows the catalogue under the id itself.
    QJsonObject summary = module().summary(user);
    QJsonObject catalogue = summary.value(QStringLiteral("connector_catalog")).toObject();
    QJsonObject gmailEntry = catalogue.value(QStringLiteral("gmail")).toObject();
    // The new name differs from the built-in "Gmail", so the label can only reach it by reading
    // the catalogue.
    gmailEntry.insert(QStringLiteral("name"), QStringLiteral("Google Mail"));
    catalogue.insert(QStringLiteral("gmail"), gmailEntry);
    summary.insert(QStringLiteral("connector_catalog"), catalogue);
    server->script("GET", QStringLiteral("/api/v1/connections/summary"),
                   standin::Scripted{.status = 200, .body = QJsonDocument(summary).toJson()});

    QWidget host;
    std::vector<NativeConnectorDestination> opened;
    auto* environment = new ScreenEnvironment(
        nullptr, nullptr, {[&](const NativeConnectorDestination& d) { opened.push_back(d); }}, &host);
    environment->install(&host);
    // Created before the refresh, so the label has to change in place on a button that already
    // exists.
    auto* action = new NativeConnectedAppActions(QStringLiteral("gmail"), *store, &ConnectionScreens::openApp, &host);
    EXPECT_EQ(action->text(), QStringLiteral("Open Gmail")) << "the built-in name before any catalogue";
    runTask(store->refresh(token));
    ASSERT_TRUE(waitUntil([&] { return action->text() == QStringLiteral("Open Google Mail"); }));
    action->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], NativeConnectorDestination::feature(QStringLiteral("gmail")));

    // Without an open action it pushes the app's screen where it stands.
    auto* root = new QWidget;
    // The factory supplies a blank widget for each pushed entry, as only the recorded path is
    // checked.
    NavigationStack stack(
        root, [](const NavigationEntry&, QWidget* parent) { return new QWidget(parent); },
        NavigationStack::Bar::whilePushed);
    // Its parent lies inside the stack and has no ScreenEnvironment installed on it, so the click
    // ends up as an entry on the stack's path.
    auto* pushing = new NativeConnectedAppActions(QStringLiteral("notion"), *store, &ConnectionScreens::openApp, root);
    pushing->click();
    ASSERT_EQ(stack.path().size(), 1);
    EXPECT_EQ(stack.path()[0], NavigationEntry(NativeConnectorDestination::feature(QStringLiteral("notion"))));
}

} // namespace
} // namespace tessary::test
