/*
 * Checks which icon a Notion row picks and how ConnectorArtworkCache loads, refuses and reuses
 * pictures. The fixture opens a TLS port on the notes server and hands it to the cache through
 * LoopbackWeb, so https addresses that name no port can be answered by the test. The cache tests
 * go through loaded(), which starts a load, waits for it to settle and then reads the result. The
 * row rules and the SVG check are called as plain functions, without loading a picture.
 */
#include "Tessary/features/notes/ui/NativeNotionView.h"
#include "Tessary/features/notes/ui/NotesRows.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/notes/NotesFixture.h"
#include "tests/support/HostileMedia.h"
#include "tests/support/LoopbackWeb.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"

#include <QNetworkReply>

namespace tessary::test {
namespace {

using standin::ConnectionsModule;
using standin::NotionModule;

class NotionIcons : public NotesFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the TLS port is opened on its server.
        NotesFixture::SetUp();
        certificate = TestCertificate::make();
        // A fatal failure here leaves SetUp before the empty optional is read, and the test body
        // is then not run.
        ASSERT_TRUE(certificate);
        // The port passed in is 0, so no number is fixed here; the value returned is the one
        // LoopbackWeb gets.
        tlsPort = server->listenTlsAlso(certificate->server(), QHostAddress::LocalHost, 0);
        ASSERT_NE(tlsPort, 0);
        cache = std::make_unique<ConnectorArtworkCache>(
            ConnectorArtworkCache::Limits{512 * 1024, std::chrono::milliseconds(10000), true}, nullptr,
            std::make_unique<LoopbackWeb>(tlsPort, certificate->client()));
    }
    // The wait ends on any state other than loading, so a picture that fails ends it too and comes
    // back as a null image. A wait that runs out fails the test but still returns, because it is
    // an EXPECT.
    QImage loaded(const QUrl& url)
    {
        // The result is dropped: this call is there to start the load. The same side is passed in
        // all three calls, since the state is asked for by address and side.
        cache->image(url, NotesRow::iconSide);
        EXPECT_TRUE(
            waitUntil([&] { return cache->state(url, NotesRow::iconSide) != ConnectorArtworkCache::State::loading; }));
        return cache->image(url, NotesRow::iconSide);
    }

    std::optional<TestCertificate> certificate;
    quint16 tlsPort = 0;
    std::unique_ptr<ConnectorArtworkCache> cache;
};

TEST_F(NotionIcons, RowsPickEmojiPicturesOrTheSymbolByTheirRules)
{
    // The order is type, emoji, address; either of the last two may be absent.
    const auto icon = [](const char* type, std::optional<QString> emoji, std::optional<QString> url) {
        return std::optional(NativeNotionIcon{QString::fromLatin1(type), std::move(emoji), std::move(url)});
    };
    // This one visible character is four code points (woman, skin tone, joiner, laptop) and seven
    // UTF-16 units, so the rule cannot be a count of QChars.
    EXPECT_EQ(NativeNotionRow::emoji(icon("emoji", QStringLiteral("👩🏽‍💻"), std::nullopt)),
              QStringLiteral("👩🏽‍💻"));
    // Two emoji in a row are refused rather than cut to the first.
    EXPECT_FALSE(NativeNotionRow::emoji(icon("emoji", QStringLiteral("✅✅"), std::nullopt)));
    // The type decides: an emoji held by an icon of type image is not used.
    EXPECT_FALSE(NativeNotionRow::emoji(icon("image", QStringLiteral("📘"), std::nullopt)));
    // An address needs the https scheme, no user name or password, and either no port or 443. The
    // last pair is refused for its capitals alone; QUrl lowers the case of a scheme, so this rule
    // has to look at the text as received.
    for (const auto& [address, usable] :
         {std::pair{"https://img.example/a.SVG", true}, std::pair{"https://img.example:443/a.png", true},
          std::pair{"http://img.example/a.png", false}, std::pair{"https://user:pw@img.example/a.png", false},
          std::pair{"https://img.example:8443/a.png", false}, std::pair{"HTTPS://img.example/a.png", false}})
        EXPECT_EQ(icon("image", std::nullopt, QString::fromLatin1(address))->imageURL().has_value(), usable) << address;

    NativeNotionPage database = notionPage(QStringLiteral("d"));
    database.kind = QStringLiteral("database");
    // The path is set to show that a database's subtitle leaves it out here: the result below has
    // no "Team" in it.
    database.path = QStringLiteral("Team");
    database.title.clear();
    EXPECT_EQ(NativeNotionRow::title(database), QStringLiteral("Untitled"));
    EXPECT_EQ(NativeNotionRow::subtitle(database, true), QStringLiteral("Database · Opens in Notion"));
    NativeNotionPage page = notionPage(QStringLiteral("p"));
    page.path = QString();
    // A date that cannot be read gives "Date unavailable" and not the raw text. With the date gone
    // as well as the path, there is no subtitle at all.
    page.edited_at = QStringLiteral("yesterday");
    EXPECT_EQ(NativeNotionRow::subtitle(page, false), QStringLiteral("Edited Date unavailable"));
    page.edited_at.reset();
    EXPECT_FALSE(NativeNotionRow::subtitle(page, false));
    EXPECT_EQ(NativeNotionRow::fallbackSymbol(true), QStringLiteral("tablecells"));
}

TEST_F(NotionIcons, PicturesComeFromTheWebWithoutTheSessionAndDecodeOnce)
{
    const NotionModule& notion = server->module<NotionModule>();
    // The addresses come from the module's own pages and pass through imageURL(), so they have to
    // satisfy the same rule as the table in the test above.
    const QUrl svg(*NativeNotionIcon{QStringLiteral("image"), std::nullopt,
                                     notion.page(2).value("display_icon").toObject().value("url").toString()}
                        .imageURL());
    const QUrl png(*NativeNotionIcon{QStringLiteral("image"), std::nullopt,
                                     notion.page(3).value("display_icon").toObject().value("url").toString()}
                        .imageURL());
    // QUrl gives -1 when an address names no port. The address therefore passes the port rule,
    // while the server's real port is known only to LoopbackWeb.
    EXPECT_EQ(svg.port(), -1);
    EXPECT_FALSE(loaded(svg).isNull());
    EXPECT_FALSE(loaded(png).isNull());
    EXPECT_EQ(loaded(svg).size(), QSize(NotesRow::iconSide, NotesRow::iconSide));
    // Taken after both pictures are loaded, so that a higher count below can only come from asking
    // for the svg again.
    const int decodes = cache->decodes();
    loaded(svg);
    EXPECT_EQ(cache->decodes(), decodes) << "a redraw decodes nothing again";
    // The server also records its other requests, so the path prefix picks out the icon requests.
    // Those must not carry the account's token, its cookies or the address they were asked from.
    for (const auto& request : requestsTo("GET", "/notion/icons/")) {
        EXPECT_TRUE(request.header("Authorization").isEmpty());
        EXPECT_TRUE(request.header("Cookie").isEmpty());
        EXPECT_TRUE(request.header("Referer").isEmpty());
    }

    // An address off the web rule is never asked for.
    server->clearRequests();
    const QUrl http(QStringLiteral("http://127.0.0.1/notion/icons/notion-3.png"));
    EXPECT_TRUE(loaded(http).isNull());
    // A null image alone does not tell a refusal from a load still running; the state does.
    EXPECT_EQ(cache->state(http, NotesRow::iconSide), ConnectorArtworkCache::State::failed);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(NotionIcons, HostileIconsFailWithinTheirBudget)
{
    ConnectionsModule& artwork = server->module<ConnectionsModule>();
    // 30000 by 30000 is 900 million pixels, about 3.6 GB at four bytes a pixel, so the picture has
    // to fail before it is decoded in full.
    artwork.putArtwork(QStringLiteral("bomb.png"), "image/png", HostileMedia::png(30000, 30000));
    // 52,428,800 bytes sent as image/png, none of which belong to a PNG signature.
    artwork.putArtwork(QStringLiteral("huge.png"), "image/png", QByteArray(50 * 1024 * 1024, 'x'));
    // Well-formed SVG whose one fault is a picture taken from a local file.
    artwork.putArtwork(QStringLiteral("outside.svg"), "image/svg+xml",
                       R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)svg"
                       R"svg(<image xlink:href="file:///etc/hostname" width="10" height="10"/></svg>)svg");
    // Entity a is "ha", and the loop adds b to j, each being ten times the one before. The single
    // &j; in the text would grow to 10^9 copies of "ha", about 2 GB, from a document of a few
    // hundred bytes.
    QByteArray laughs = R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "ha">)";
    for (int level = 1; level < 10; ++level)
        laughs += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                      .arg(QChar(u'a' + level))
                      .arg(QChar(u'a' + level - 1))
                      .toLatin1();
    laughs += R"(]><svg xmlns="http://www.w3.org/2000/svg"><text>&j;</text></svg>)";
    artwork.putArtwork(QStringLiteral("laughs.svg"), "image/svg+xml", laughs);
    // endless.png is not among the artwork put above, so its answer is up to the module.
    for (const char* name : {"bomb.png", "huge.png", "outside.svg", "laughs.svg", "endless.png"}) {
        const QUrl url(QStringLiteral("https://127.0.0.1/api/v1/connections/artwork/") + QString::fromLatin1(name));
        EXPECT_TRUE(loaded(url).isNull()) << name;
        EXPECT_EQ(cache->state(url, NotesRow::iconSide), ConnectorArtworkCache::State::failed) << name;
    }
}

// Only what the file itself holds may be drawn: a document type that names anything but its root,
// declares an entity or points at a file or address is refused, whatever the case or the encoding.
TEST(SelfContainedSVG, ADocumentTypeMayNameOnlyItsRoot)
{
    // Both references are fragments (#g and #a) that stay inside the document, so the body is
    // drawn on its own. A row that adds a prefix to it and expects false is therefore refused for
    // the prefix.
    const QByteArray body =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="url(#g)"/><use href="#a"/></svg>)svg";
    // The text as UTF-16, two bytes a unit and no byte order mark. Each ASCII letter has a zero
    // byte beside it, so a byte search for "<!DOCTYPE" finds nothing and the encoding itself has
    // to be refused.
    const QByteArray wide = [&] {
        const QString text =
            QStringLiteral("<!DOCTYPE svg SYSTEM \"file:///etc/hostname\">") + QString::fromLatin1(body);
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }();
    // Two rows pair a bare document type with one that has a subset, once in each order. A check
    // that looked only at the first, or only at the last, would draw one of them.
    const struct {
        const char* name;
        QByteArray svg;
        bool drawn;
    } cases[] = {
        {"no document type", body, true},
        {"a document type naming the root", R"svg(<?xml version="1.0"?><!DOCTYPE svg>)svg" + body, true},
        {"a root name then spaces", "<!DOCTYPE  svg  >" + body, true},
        {"an entity from a file", R"svg(<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/hostname">]>)svg" + body, false},
        {"an entity of text", R"svg(<!DOCTYPE svg [<!ENTITY x "ha">]><svg><text>&x;</text></svg>)svg", false},
        {"an empty internal subset", "<!DOCTYPE svg []>" + body, false},
        {"an external system identifier", R"svg(<!DOCTYPE svg SYSTEM "https://evil.test/x.dtd">)svg" + body, false},
        {"a public identifier",
         R"svg(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)svg"
             + body,
         false},
        {"lower case", R"svg(<!doctype svg system "file:///etc/hostname">)svg" + body, false},
        {"a second document type", "<!DOCTYPE svg><!DOCTYPE svg []>" + body, false},
        {"a bare document type after one with a subset", "<!DOCTYPE svg []><!DOCTYPE svg>" + body, false},
        {"an entity outside a document type", R"svg(<!ENTITY x SYSTEM "file:///etc/hostname">)svg" + body, false},
        {"a wide encoding", wide, false},
        {"a picture from outside", R"svg(<svg><image href="file:///etc/hostname"/></svg>)svg", false},
        {"a style", R"svg(<svg><style>@import "https://evil.test/x.css";</style></svg>)svg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectorArtworkCache::isSelfContainedSVG(c.svg), c.drawn) << c.name;
}

} // namespace
} // namespace tessary::test
