/*
 * Loads connector artwork from the test server through ConnectorArtworkCache and checks what is
 * decoded, what is refused and when a load is given up. Each test creates a cache, some with
 * tighter limits, asks for an image at a given size and waits until its state leaves loading. The
 * tests share the fixture's store, which turns artwork paths into full addresses, and its module,
 * which serves the pictures.
 */
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "tests/connections/ConnectionsFixture.h"
#include "tests/support/HostileMedia.h"

namespace tessary::test {
namespace {

class ConnectorArtwork : public ConnectionsFixture {
protected:
    // Dereferences the result unchecked, so the name has to form a path that artworkURL accepts.
    QUrl artwork(const QString& name) const
    {
        return *store->artworkURL(QStringLiteral("/api/v1/connections/artwork/") + name);
    }
    // Waits for the load the first ask starts; the cache answers later asks from memory.
    QImage loaded(ConnectorArtworkCache& cache, const QUrl& url, int side)
    {
        cache.image(url, side);
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns an image.
        EXPECT_TRUE(waitUntil([&] { return cache.state(url, side) != ConnectorArtworkCache::State::loading; }));
        return cache.image(url, side);
    }
};

TEST_F(ConnectorArtwork, CatalogueArtworkDecodesOnceWithoutTheSessionsCredentials)
{
    runTask(store->refresh(token));
    ConnectorArtworkCache cache;
    int pngs = 0;
    int svgs = 0;
    // QImage compares by content, so one placeholder drawn for two connectors would be found here.
    QList<QImage> drawings;
    for (const QString& id : {QStringLiteral("gmail"), QStringLiteral("notion"), QStringLiteral("calendar"),
                              QStringLiteral("github"), QStringLiteral("todoist"), QStringLiteral("linear")}) {
        const auto entry = store->presentationFor(id);
        ASSERT_TRUE(entry) << id.toStdString();
        const auto url = store->artworkURL(entry->symbol.light_url);
        ASSERT_TRUE(url);
        const QImage image = loaded(cache, *url, 80);
        EXPECT_EQ(image.size(), QSize(80, 80)) << id.toStdString();
        (entry->symbol.light_url.endsWith(u".svg") ? svgs : pngs) += 1;
        EXPECT_FALSE(drawings.contains(image)) << id.toStdString() << ": each connector has a drawing of its own";
        drawings << image;
    }
    EXPECT_GT(pngs, 0);
    EXPECT_GT(svgs, 0);
    // Recorded after all six have loaded; asking again for the same address and size must leave it
    // unchanged.
    const int decodes = cache.decodes();
    const auto entry = store->presentationFor(QStringLiteral("gmail"));
    EXPECT_FALSE(cache.image(*store->artworkURL(entry->symbol.light_url), 80).isNull());
    EXPECT_EQ(cache.decodes(), decodes) << "a repaint decodes nothing again";
    for (const auto& request : requestsTo("GET", "/api/v1/connections/artwork/")) {
        EXPECT_TRUE(request.header("Authorization").isEmpty());
        EXPECT_TRUE(request.header("Cookie").isEmpty());
    }
}

TEST_F(ConnectorArtwork, HostileArtworkFailsWithinItsBudget)
{
    // Asks for 60000 by 60000 pixels, 3.6 billion in all, or about 14.4 GB at four bytes each. A
    // limit on the download alone does not catch a picture like that.
    module().putArtwork(QStringLiteral("bomb.png"), "image/png", HostileMedia::png(60000, 60000));
    // 2 MiB is eight times the 256 KiB that the cache below is limited to.
    module().putArtwork(QStringLiteral("huge.png"), "image/png", QByteArray(2 * 1024 * 1024, 'x'));
    // The two SVGs reach outside themselves in different ways, one by a link to a local file, the
    // other by a url() inside a style attribute.
    module().putArtwork(QStringLiteral("outside.svg"), "image/svg+xml",
                        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)svg"
                        R"svg(<image xlink:href="file:///etc/hostname" width="10" height="10"/></svg>)svg");
    module().putArtwork(
        QStringLiteral("styled.svg"), "image/svg+xml",
        R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect style="fill:url(https://evil.test/x)"/></svg>)svg");
    ConnectorArtworkCache cache(ConnectorArtworkCache::Limits{.maxBytes = 256 * 1024});
    for (const char* name : {"bomb.png", "huge.png", "endless.png", "outside.svg", "styled.svg", "missing.png"}) {
        const QUrl url = artwork(QString::fromLatin1(name));
        EXPECT_TRUE(loaded(cache, url, 72).isNull()) << name;
        EXPECT_EQ(cache.state(url, 72), ConnectorArtworkCache::State::failed) << name;
    }
    // The counterpart: references to a fragment of the same document, as in #a and #g, are still
    // accepted.
    EXPECT_TRUE(
        ConnectorArtworkCache::isSelfContainedSVG(R"svg(<svg><use href="#a"/><rect fill="url(#g)"/></svg>)svg"));
}

// Bytes that keep coming, a few at a time, never push the whole transfer's deadline back.
TEST_F(ConnectorArtwork, ATricklingPictureFailsAtItsWholeTransferDeadline)
{
    ConnectorArtworkCache cache(ConnectorArtworkCache::Limits{.deadline = std::chrono::milliseconds(400)});
    const QUrl url = artwork(module().tricklingArtwork);
    cache.image(url, 72);
    // The wait allows 4000 ms, ten times the deadline. A deadline that started again with each
    // chunk would keep the state at loading and fail here.
    EXPECT_TRUE(waitUntil([&] { return cache.state(url, 72) != ConnectorArtworkCache::State::loading; }, 4000));
    EXPECT_EQ(cache.state(url, 72), ConnectorArtworkCache::State::failed);
}

} // namespace
} // namespace tessary::test
