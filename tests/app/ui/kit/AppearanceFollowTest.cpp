/*
 * Builds a range of screens in the light appearance, switches the application palette to dark and
 * back, and checks in both that what they draw uses the current colours. Each Probe says how to
 * make a screen, which widget to look at and what to measure. The AppearanceFollow fixture drives
 * the switch through ThemeTraitsSource, so a palette change reaches Theme the way it does in the
 * application. The test then renders the widget into a clear image and compares ink, fill, symbol
 * or canvas with the colour resolved at that moment.
 */
#include "Tessary/features/calls/ui/NativePhoneKeypad.h"
#include "Tessary/features/chat/composer/ComposerState.h"
#include "Tessary/features/chat/composer/ui/ComposerView.h"
#include "Tessary/features/connections/ui/NativeConnectorStoreView.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/features/profile/ui/AccountListPage.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/waitlist/ui/AccessWaitlistView.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/ui/kit/BoxedFieldLook.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "tests/support/KitLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace tessary;

namespace {

// What a probe reads off a screen: the ink of a text, the fill of a control at a point inside it, the
// page at a blank point, which is the painted canvas when everything above it sees through, or the
// ink of the symbol a button, label or menu holds once it painted (beside a text in another ink).
enum class Reading { ink, fill, canvas, symbol };

// make hands over a new widget that the test then owns, while find returns that widget or one
// inside it and passes no ownership. A canvas probe leaves the colour empty because it is compared
// with a freshly painted canvas.
struct Probe {
    const char* what;
    std::function<QWidget*()> make;
    std::function<QWidget*(QWidget* screen)> find;
    Reading reading;
    DynamicColour colour; // ink and fill
    std::optional<DynamicColour> over = std::nullopt; // the fill under an ink, when not clear
};

template <class W>
W* childWithText(QWidget* screen, const QString& text)
{
    // The text must match exactly and the first match wins. A null result stops the test at its
    // check on the target.
    for (W* w : screen->findChildren<W*>())
        if (w->text() == text)
            return w;
    return nullptr;
}

// Alpha counts as well as the three colours, so black ink stands out on a clear background:
// transparent is (0,0,0,0), and opaque black is 255 away from it through alpha alone.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
           + std::abs(a.alpha() - b.alpha());
}

// The ink of a text: the pixel furthest from what it is drawn on. On a clear background that is the
// most covered pixel, which has the ink whole; over a fill, a pixel the glyph covers entirely (the
// clear corners around the fill left out).
QColor inkOf(const QImage& image, const QColor& under)
{
    // Starting from the background means that an image with nothing drawn on it returns the
    // background itself, which then has to pass as the ink.
    QColor best = under;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Applies only over an opaque fill. There the see-through pixels of rounded corners
            // could be further from the fill than the glyph is, and would be taken for ink.
            if (under.alpha() == 255 && c.alpha() < 255)
                continue;
            if (distance(c, under) > distance(best, under))
                best = c;
        }
    return best;
}

// The symbol a button or label holds, or the first one among a menu's actions.
QImage symbolOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->pixmap().toImage();
    QIcon icon;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        icon = button->icon();
    // Takes the first action whose icon is not null and passes over entries without a symbol. A
    // button that already has an icon keeps it.
    for (const QAction* action : widget->actions())
        if (icon.isNull())
            icon = action->icon();
    return icon.pixmap(32, 32).toImage();
}

class BlankToolPage : public MiniAppPage {
public:
    QString title() const override { return QStringLiteral("Tool"); }
};

// A mini app's scrolling page with a line of text in its column.
class TextScrollPage : public MiniAppScrollPage {
public:
    TextScrollPage() : MiniAppScrollPage(MiniDesignPageLayout::reader)
    {
        column()->addWidget(new QLabel(QStringLiteral("A line of the page.")));
    }
    QString title() const override { return QStringLiteral("Page"); }
};

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Each channel is compared separately and alpha is left out: with a tolerance of 2, a channel
    // expected at 36 may read 34 to 38.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

class AppearanceFollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the source starts, since the switches build on it and TearDown puts it back
        // for later tests in the same process.
        original_ = QApplication::palette();
        // No portal: the traits come from the application palette, as on a desktop without one.
        source_ = std::make_unique<ThemeTraitsSource>(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/tessary-bus"), QStringLiteral("no-bus")));
        source_->start();
    }
    void TearDown() override
    {
        // The order matters: the source goes before the bus connection it was given is closed, and
        // the theme's traits are reset last, when no source is left to set them again.
        QApplication::setPalette(original_);
        source_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
        Theme::setTraits({});
    }

    // The desktop switches appearance: a new application palette, which the traits source reads.
    void switchTo(bool dark)
    {
        // Starts from the saved palette each time, so one switch leaves nothing behind for the
        // next.
        QPalette palette = original_;
        // Window and text change together, dark grey under white or light grey under black, so the
        // two agree on which appearance is meant.
        palette.setColor(QPalette::Window, dark ? QColor(0x24, 0x24, 0x24) : QColor(0xEF, 0xEF, 0xEF));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        QApplication::setPalette(palette);
        // Delivers the palette change to the source and the widgets before the traits are checked
        // and the caller renders.
        QCoreApplication::processEvents();
        ASSERT_EQ(Theme::traits().dark, dark);
    }

    QPalette original_;
    std::unique_ptr<ThemeTraitsSource> source_;
    test::ScopedKitStyle style_;
};

} // namespace

TEST_F(AppearanceFollow, ScreensBuiltInOneAppearanceDrawInTheNextOne)
{
    const auto waitlist = [] {
        auto* view = new AccessWaitlistView({});
        view->setAccess(true, std::nullopt);
        return view;
    };
    // A booking's page from what was read before, for an account that is signed out: nothing is asked for.
    const auto tripPage = [] {
        // The page takes the session by reference, and QObject deletes children in the order they
        // were added, so the session joins the holder last.
        auto* holder = new QWidget;
        auto* session = new TripsSession(std::nullopt, {});
        NativeTripDetail trip{.id = QStringLiteral("t1"),
                              .bookingReference = QStringLiteral("ABC123"),
                              .status = QStringLiteral("confirmed"),
                              .items = {}};
        (new QVBoxLayout(holder))
            ->addWidget(TripScreen::page(*session, {trip.id, trip.bookingReference}, trip, {}, holder));
        session->setParent(holder); // after the page, so it goes after it
        return holder;
    };
    // Each entry builds its own screen, so several probes of one view do not share widgets. Where
    // no fill is named under an ink, the text is read on a clear background.
    const std::vector<Probe> probes = {
        {"waitlist title", waitlist,
         [](QWidget* s) { return childWithText<QLabel>(s, QStringLiteral("I'm looking forward to meeting you.")); },
         Reading::ink, Palette::primaryText()},
        {"waitlist sign-out", waitlist,
         [](QWidget* s) { return childWithText<QAbstractButton>(s, QStringLiteral("Sign out")); }, Reading::ink,
         Palette::secondaryText()},
        {"waitlist page", waitlist, [](QWidget* s) { return s; }, Reading::canvas, {}},
        {"account list page", [] { return new AccountListPage; }, [](QWidget* s) { return s; }, Reading::canvas, {}},
        {"phone keypad page",
         [] { return new NativePhoneKeypad(QString(), {}, {}, QStringLiteral("Quibb")); },
         [](QWidget* s) { return s; },
         Reading::canvas,
         {}},
        {"phone keypad bar", [] { return new NativePhoneKeypad(QString(), {}, {}, QStringLiteral("Quibb")); },
         [](QWidget* s) {
             // Finds the button by its text and climbs to the nearest KitPanel, whose fill is the
             // one to measure. The loop ends with null if there is no such panel.
             QWidget* w = childWithText<QAbstractButton>(s, QStringLiteral("Ask Quibb"));
             while (w && !qobject_cast<KitPanel*>(w))
                 w = w->parentWidget();
             return w;
         },
         Reading::fill, Palette::background()},
        {"pending notice", [] { return new PendingScreen(QStringLiteral("Not here yet.")); },
         [](QWidget* s) { return childWithText<QLabel>(s, QStringLiteral("Not here yet.")); }, Reading::ink,
         Palette::secondaryText()},
        {"store action", [] { return new NativeStoreAction(QStringLiteral("Add"), false, {}); },
         [](QWidget* s) { return s; }, Reading::fill, Palette::softFill()},
        {"store action's title", [] { return new NativeStoreAction(QStringLiteral("Add"), false, {}); },
         [](QWidget* s) { return s; }, Reading::ink, Palette::kitInk(), Palette::softFill()},
        {"symbol picture",
         [] {
             auto* label = new QLabel;
             setSymbolPicture(label, QStringLiteral("magnifyingglass"), Palette::secondaryText(), 15, 18);
             return label;
         },
         [](QWidget* s) { return s; }, Reading::ink, Palette::secondaryText()},
        {"navigation back", [] { return new NavigationStack(new QWidget, {}, NavigationStack::Bar::always); },
         [](QWidget* s) { return static_cast<NavigationStack*>(s)->backButton(); }, Reading::ink, Palette::accent()},
        {"back button in the ink it is given",
         [] { return kitBackButton(QStringLiteral("Files"), nullptr, Palette::destructive()); },
         [](QWidget* s) { return s; }, Reading::ink, Palette::destructive()},
        {"back button in the kit's ink", [] { return kitBackButton(QStringLiteral("Files")); },
         [](QWidget* s) { return s; }, Reading::ink, Palette::kitInk()},
        {"mini app's manage button",
         [] {
             auto* stack = new MiniAppPageStack(new BlankToolPage);
             // The callback returns no page because the button is just looked at and not pressed.
             stack->setManageLink(QStringLiteral("Manage"), [](QWidget*) { return nullptr; });
             return stack;
         },
         [](QWidget* s) { return static_cast<MiniAppPageStack*>(s)->manageButton(); }, Reading::symbol,
         Palette::label()},
        {"composer's attachment menu",
         [] {
             auto* holder = new QWidget;
             auto* state = new ComposerState;
             (new QVBoxLayout(holder))->addWidget(new ComposerView(state, nullptr, nullptr, holder));
             state->setParent(holder); // after the composer, so it goes after it
             return holder;
         },
         [](QWidget* s) {
             auto* menu = s->findChild<QMenu*>();
             // The menu is not popped up, so nothing has given it a size yet. It needs one before
             // the test can make an image of it and render it.
             menu->adjustSize();
             return menu;
         },
         Reading::symbol, Palette::primaryText()},
        {"kit divider",
         [] {
             auto* holder = new QWidget;
             (new QVBoxLayout(holder))->addWidget(kitDivider(holder));
             // The divider is the holder's one child widget, so an untyped search finds it.
             return holder;
         },
         [](QWidget* s) { return s->findChild<QWidget*>(); }, Reading::fill, Palette::separator()},
        {"trip page's fact", tripPage, [](QWidget* s) { return childWithText<QLabel>(s, QStringLiteral("Booking")); },
         Reading::ink, Palette::secondaryText()},
        {"trip page's fact value", tripPage,
         [](QWidget* s) { return childWithText<QLabel>(s, QStringLiteral("ABC123")); }, Reading::ink,
         Palette::primaryText()},
        {"boxed field's text",
         [] {
             auto* field = new QLineEdit(QStringLiteral("Ada"));
             field->setFocusPolicy(Qt::NoFocus); // no caret, which is drawn inverted
             // The field paints its own fill, so the probe names the surface colour as the
             // background to tell the ink from.
             BoxedFieldLook{
                 .fill = Palette::surface(), .outline = Palette::controlOutline(), .text = Palette::primaryText()}
                 .applyTo(*field);
             return field;
         },
         [](QWidget* s) { return s; }, Reading::ink, Palette::primaryText(), Palette::surface()},
        {"painted list over its page",
         [] {
             auto* page = new QWidget;
             auto* stack = new QStackedLayout(page);
             // StackAll keeps both layers visible, and making the list current raises it above the
             // canvas. The canvas can then be read only if the list paints no background of its
             // own.
             stack->setStackingMode(QStackedLayout::StackAll);
             stack->addWidget(new WatercolorCanvas(false, page));
             stack->addWidget(new PaintedListView(page));
             stack->setCurrentIndex(1);
             return page;
         },
         [](QWidget* s) { return s; },
         Reading::canvas,
         {}},
        {"a mini app's scrolling page",
         [] { return new TextScrollPage; },
         [](QWidget* s) { return s; },
         Reading::canvas,
         {}},
        {"money keypad's amount",
         [] {
             // The getter supplies "12" so that the amount label has glyphs to measure, and the
             // setter ignores input because no key is pressed.
             return new NaturalMoneyKeypad({[] { return QStringLiteral("12"); }, [](const QString&) {}}, Qt::darkGreen,
                                           {}, HapticFeedback::system());
         },
         [](QWidget* s) { return static_cast<NaturalMoneyKeypad*>(s)->amountLabel(); }, Reading::ink,
         DynamicColour{Qt::black, Qt::white, Qt::black, Qt::white}},
    };

    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        // Built in the light appearance, then dark, then light again: what was made in either holds.
        switchTo(false);
        // The test owns the screen through this pointer, so it is deleted before the next probe
        // switches back to light.
        std::unique_ptr<QWidget> screen(probe.make());
        screen->resize(700, 800);
        screen->show();
        // Lets the show and layout events run, so children have their final sizes before the first
        // switch.
        QCoreApplication::processEvents();
        // The dark pass catches colours fixed at construction. The second light pass catches those
        // fixed while handling the first switch, which would pass if the test stopped at dark.
        for (const bool dark : {true, false}) {
            SCOPED_TRACE(dark ? "dark" : "light again");
            switchTo(dark);
            // Looked up again after each switch, so a child that was replaced on the way is not
            // reached through an old pointer.
            QWidget* target = probe.find(screen.get());
            ASSERT_TRUE(target);
            // Only what the widgets paint: no background of the window's under them.
            QWidget* drawn = probe.reading == Reading::canvas ? screen.get() : target;
            QImage image(drawn->size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, and the ink search relies on unpainted ones
            // being clear.
            image.fill(Qt::transparent);
            drawn->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

            switch (probe.reading) {
            case Reading::ink:
            case Reading::symbol: {
                // render() has painted the widget by now, so a symbol refreshed during painting is
                // up to date. It is read from its own pixmap, where text in another ink cannot
                // interfere; other inks come from the rendered image.
                const QColor ink = probe.reading == Reading::symbol
                                       ? inkOf(symbolOf(target), Qt::transparent)
                                       : inkOf(image, probe.over ? probe.over->current() : QColor(Qt::transparent));
                // Resolved after the switch, so the same probe expects the light value in one pass
                // and the dark value in the other.
                const QColor expected = probe.colour.current();
                // The wider margin of 6 allows for antialiased edges, where even the strongest
                // pixel may fall a little short of the full ink. Flat fills are held to 2.
                EXPECT_TRUE(near(ink, expected, 6))
                    << ink.name().toStdString() << " drawn, " << expected.name().toStdString() << " expected";
                break;
            }
            case Reading::fill: {
                // Eight pixels in from the left at mid-height, inside the control and clear of its
                // edge. In an image one pixel high, the row works out as 0.
                const QColor fill = image.pixelColor(8, image.height() / 2);
                const QColor expected = probe.colour.current();
                EXPECT_TRUE(near(fill, expected, 2))
                    << fill.name().toStdString() << " drawn, " << expected.name().toStdString() << " expected";
                break;
            }
            case Reading::canvas: {
                // The reference is painted at the same size and with the current traits, so the
                // two can be compared at the same point without assuming that the canvas is one
                // flat colour.
                QImage canvas(image.size(), QImage::Format_ARGB32);
                canvas.fill(Qt::transparent);
                {
                    // The inner scope ends the painter before the image's pixels are read.
                    QPainter painter(&canvas);
                    WatercolorCanvas::paint(painter, QRectF(canvas.rect()), false, Theme::traits());
                }
                // At the side, beside any content and away from any scroll bar.
                const QPoint blank(4, image.height() / 2);
                EXPECT_TRUE(near(image.pixelColor(blank), canvas.pixelColor(blank), 2))
                    << image.pixelColor(blank).name().toStdString() << " drawn over the canvas's "
                    << canvas.pixelColor(blank).name().toStdString();
                break;
            }
            }
        }
    }
}
