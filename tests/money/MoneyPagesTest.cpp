#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/features/money/NaturalScreen.h"
#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/features/money/ui/NativeQuickBooksView.h"
#include "Tessary/features/money/ui/NativeWalletView.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/money/QuickBooksStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/money/NaturalScreenFixture.h"

#include <QImage>
#include <QSettings>

namespace tessary::test {
namespace {

class MoneyPages : public NaturalScreenFixture { };

// The pixel a page paints at a blank point beside its content, over nothing.
QColor blankOf(QWidget& page)
{
    page.resize(1280, 700);
    page.show();
    QCoreApplication::processEvents();
    QImage image(page.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(8, image.height() - 40);
}

} // namespace

// The money screens paint no fill of the palette's under their pages: the page's own background
// shows through, as behind every other mini app, and their content keeps a reading column.
TEST_F(MoneyPages, LetThePageShowBehindThemAndKeepAReadingColumn)
{
    FakeLinkClient link;
    NativeWalletView::Services services;
    services.client = &link;
    services.clock = &clock;
    services.haptics = &haptics;
    services.token = [] { return std::optional<QString>(QStringLiteral("t")); };
    const std::unique_ptr<NativeWalletView> walletPage(::tessary::LinkScreen::page(services));
    NativeWalletView& wallet = *walletPage;

    FakeConnectionStatusClient status;
    APIClient unused(QUrl(QStringLiteral("http://127.0.0.1:9")));
    CustomMCPAPI custom(unused);
    AssistantNumberAPI numbers(unused);
    QSettings defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    NativeConnectionStore connections(status, custom, numbers, defaults);
    QuickBooksStore books(status, connections, [] { return std::optional<QString>(QStringLiteral("t")); });
    NativeQuickBooksView quickBooks(books, {});

    const std::unique_ptr<NativeNaturalView> naturalPage(NaturalScreen::page(*session));
    NativeNaturalView& natural = *naturalPage;

    const struct {
        const char* name;
        QWidget* page;
        QWidget* content;
    } pages[] = {
        {"Natural", &natural, natural.searchField()},
        {"Link", &wallet, wallet.tabsControl()},
        {"QuickBooks", &quickBooks, nullptr},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(blankOf(*p.page).alpha(), 0);
        if (!p.content)
            continue;
        // Not edge to edge: within the list page's column, centred in the window.
        const QRect at(p.content->mapTo(p.page, QPoint(0, 0)), p.content->size());
        const int column = maximumWidth(MiniDesignPageLayout::list);
        EXPECT_GE(at.left(), (p.page->width() - column) / 2);
        EXPECT_LE(at.right(), (p.page->width() + column) / 2);
    }
    link.settleAll();
}

} // namespace tessary::test
