#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/features/money/NaturalScreen.h"
#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/features/money/ui/NativeQuickBooksView.h"
#include "Tessary/features/money/ui/NativeWalletView.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/money/QuickBooksStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/core/money/FakeLinkClient.h"
#include "tests/money/NaturalScreenFixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QSettings>

namespace tessary::test {
namespace {

class MoneyPages : public NaturalScreenFixture { };

// The QuickBooks store over a status client the test answers for, with no backend behind it.
struct QuickBooksParts {
    explicit QuickBooksParts(const QTemporaryDir& folder)
        : defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)
    {
    }
    FakeConnectionStatusClient status;
    APIClient unused{QUrl(QStringLiteral("http://127.0.0.1:9"))};
    CustomMCPAPI custom{unused};
    AssistantNumberAPI numbers{unused};
    QSettings defaults;
    NativeConnectionStore connections{status, custom, numbers, defaults};
    QuickBooksStore books{status, connections, [] { return std::optional<QString>(QStringLiteral("t")); }};
};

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

    QuickBooksParts parts(folder);
    NativeQuickBooksView quickBooks(parts.books, {});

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

// The way to the QuickBooks connection page is an action and reads as one: a row with the gear, its title
// over its quieter subtitle and the chevron at its trailing end, that opens the page anywhere it is pressed.
TEST_F(MoneyPages, QuickBooksConnectionRowIsAnActionThatOpensTheConnectionPage)
{
    QuickBooksParts parts(folder);
    int opened = 0;
    NativeQuickBooksView page(parts.books, {.showConnection = [&](QWidget*) { ++opened; }});
    page.resize(1000, 800);
    page.show();
    QCoreApplication::processEvents();

    QAbstractButton* row = nullptr;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->accessibleName() == u"Connect QuickBooks")
            row = button;
    ASSERT_TRUE(row);
    const MiniDesignLabel* title = nullptr;
    const MiniDesignLabel* subtitle = nullptr;
    std::vector<const QLabel*> symbols;
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(row))
            continue;
        if (label->text() == u"Connect QuickBooks")
            title = qobject_cast<const MiniDesignLabel*>(label);
        else if (label->text() == u"Choose what to share")
            subtitle = qobject_cast<const MiniDesignLabel*>(label);
        else if (!label->pixmap().isNull())
            symbols.push_back(label);
    }
    ASSERT_TRUE(title && subtitle) << "title and subtitle, each a text of its own";
    EXPECT_EQ(subtitle->colour().light, Palette::secondaryText().light) << "the subtitle is the quieter";
    EXPECT_GT(title->font().weight(), subtitle->font().weight());
    ASSERT_EQ(symbols.size(), 2u) << "the gear before the texts and the chevron after them";
    const auto x = [&](const QWidget* w) { return w->mapTo(row, QPoint()).x(); };
    EXPECT_LT(std::min(x(symbols.front()), x(symbols.back())), x(title)) << "the gear leads";
    EXPECT_GT(std::max(x(symbols.front()), x(symbols.back())), row->width() * 3 / 4) << "the chevron trails";

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 60, row->height() / 2));
    EXPECT_EQ(opened, 1) << "pressed at its empty middle, it opens the page";
}

} // namespace tessary::test
