#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ContactsAPI.h"
#include "Tessary/features/contacts/ContactsScreens.h"
#include "Tessary/features/contacts/ui/NativeContactEditor.h"
#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "tests/support/SheetLook.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "tests/support/ModelMirror.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSet>

#include <cstdlib>

using namespace tessary;
using namespace tessary::test;
using tessary::test::waitUntil;

namespace {

class ContactsScreens : public tessary::test::StandInFixture {
protected:
    // The editor of a saved contact with one of each kind of field.
    NativeContactEditor* editAda(QWidget* parent = nullptr)
    {
        NativeContact saved;
        saved.id = QStringLiteral("c1");
        saved.version = 1;
        saved.fields.name = QStringLiteral("Ada Baker");
        saved.fields.phones = {
            NativeContactValue{QStringLiteral("mobile"), QStringLiteral("+14155550100"), std::nullopt}};
        saved.fields.addresses = {NativeContactAddress{}};
        saved.fields.custom_fields = std::vector<NativeContactCustomField>{NativeContactCustomField{}};
        return ContactEditorScreen::open(
            ContactsServices{api.get(), [this] { return std::optional<QString>(token); }, {}, QStringLiteral("Quibb")},
            token, saved, {}, parent);
    }
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<ContactsAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550188"));
        server->module<standin::ContactsModule>().seededSaved = 80;
    }
    std::unique_ptr<MiniAppPageStack> open(std::optional<NativeContactSource> source)
    {
        std::unique_ptr<MiniAppPageStack> view(ContactsScreen::miniApp(
            ContactsServices{api.get(), [this] { return std::optional<QString>(token); }, {}, QStringLiteral("Quibb")},
            token, source, [this](NativeContactSource s) { managed.push_back(s); }, 0));
        screen = &qobject_cast<NativeContactsView*>(view->root())->screen();
        view->resize(800, 600);
        view->show();
        return view;
    }
    static QStringList shownTexts(QWidget& view)
    {
        QStringList out;
        for (auto* label : view.findChildren<QLabel*>())
            if (label->isVisibleTo(&view))
                out << label->text();
        return out;
    }

    std::unique_ptr<APIClient> client;
    std::unique_ptr<ContactsAPI> api;
    QString token;
    std::vector<NativeContactSource> managed;
    ContactsScreen* screen = nullptr;
};

TEST_F(ContactsScreens, SavedContactsShowInSectionsAndPageAtTheEnd)
{
    auto view = open(NativeContactSource::quibb);
    EXPECT_EQ(NativeContactsView::title(NativeContactSource::quibb), QStringLiteral("Quibb Contacts"));
    auto* list = view->findChild<PaintedListView*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return screen->store().contacts().size() == 50; }));
    QAbstractItemModel* rows = list->model();
    // A header row, then its first contact, identified for assistive technologies: "#" holds the
    // contact known only by its number, before the letters.
    EXPECT_EQ(rows->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("#"));
    EXPECT_EQ(rows->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("contact-quibb-c8"));
    EXPECT_EQ(rows->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("(415) 555-0007"));
    EXPECT_EQ(rows->index(2, 0).data(Qt::DisplayRole).toString(), QStringLiteral("A"));
    // The further page waits at the list's end: until the list is scrolled there nothing says it loads, and
    // the list's scroll bar is the only one.
    QCoreApplication::processEvents();
    for (const QWidget* shown : view->findChildren<QWidget*>()) {
        if (!shown->isVisibleTo(view.get()))
            continue;
        const auto* label = qobject_cast<const QLabel*>(shown);
        EXPECT_FALSE(shown->accessibleName() == u"Loading more contacts"
                     || (label && label->text() == u"Loading more contacts"));
        if (qobject_cast<const QScrollBar*>(shown))
            EXPECT_EQ(shown->parentWidget(), list->verticalScrollBar()->parentWidget()) << "a second scroll bar";
    }
    list->scrollToRow(list->rowCount() - 1);
    ASSERT_TRUE(waitUntil([&] { return screen->store().contacts().size() == 80; }));
    EXPECT_FALSE(screen->store().more());

    // A search that finds nothing says so.
    view->findChild<QLineEdit*>()->setText(QStringLiteral("zzzz"));
    ASSERT_TRUE(waitUntil([&] { return shownTexts(*view).contains(QStringLiteral("No matching contacts")); }));
}

// What a view of the list hears: a further page inserts its rows into the sections they belong to
// (new headers among them) and leaves the rows shown in place; a search starts the rows over.
TEST_F(ContactsScreens, AFurtherPageInsertsItsRowsAndASearchStartsThemOver)
{
    auto view = open(NativeContactSource::quibb);
    auto* list = view->findChild<PaintedListView*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return screen->store().contacts().size() == 50; }));
    QAbstractItemModel& rows = *list->model();
    test::ModelMirror mirror(rows);
    int resets = 0;
    int inserted = 0;
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    const int before = rows.rowCount();
    const QString firstRow = mirror.rows.at(1);

    list->scrollToRow(list->rowCount() - 1);
    ASSERT_TRUE(waitUntil([&] { return screen->store().contacts().size() == 80; }));
    EXPECT_EQ(resets, 0);
    EXPECT_GE(inserted, 30);
    EXPECT_EQ(inserted, rows.rowCount() - before);
    EXPECT_EQ(mirror.rows, mirror.read());
    EXPECT_EQ(mirror.text(1), firstRow);

    view->findChild<QLineEdit*>()->setText(QStringLiteral("Otto"));
    ASSERT_TRUE(waitUntil([&] {
        const auto& shown = screen->store().contacts();
        return !shown.empty() && shown.size() < 80 && !screen->store().loading();
    }));
    EXPECT_GE(resets, 1);
    EXPECT_EQ(mirror.rows, mirror.read());
    EXPECT_EQ(mirror.text(0), QStringLiteral("O"));
}

TEST_F(ContactsScreens, GoogleWithoutTheConnectionAsksToConnect)
{
    auto view = open(std::nullopt);
    screen->choose(NativeContactSource::google);
    ASSERT_TRUE(waitUntil([&] { return shownTexts(*view).contains(QStringLiteral("Connect Google Contacts")); }));
    EXPECT_TRUE(screen->store().contacts().empty());
}

// The connect prompt is one block whatever the window's size: its title, its line and its button stand
// together in the room the list leaves, inside the column the search stands in.
TEST_F(ContactsScreens, TheConnectPromptHoldsTogetherInALargeWindow)
{
    auto view = open(std::nullopt);
    screen->choose(NativeContactSource::google);
    ASSERT_TRUE(waitUntil([&] { return shownTexts(*view).contains(QStringLiteral("Connect Google Contacts")); }));
    const auto rect = [&](const QWidget* part) { return QRect(part->mapTo(view.get(), QPoint()), part->size()); };
    auto* empty = view->findChild<MiniDesignEmpty*>();
    MiniDesignAction* connect = nullptr;
    for (auto* action : view->findChildren<MiniDesignAction*>())
        if (action->text() == u"Connect contacts")
            connect = action;
    ASSERT_TRUE(empty && connect);
    for (const QSize size : {QSize(800, 600), QSize(1280, 900)}) {
        SCOPED_TRACE(size.width());
        view->resize(size);
        QCoreApplication::processEvents();
        const QRect title = rect(empty->titleView());
        const QRect message = rect(empty->messageView());
        const QRect action = rect(connect);
        // Measured from the texts' tops: a label may be taller than its text.
        const auto textHeight = [](const QLabel* label) { return label->heightForWidth(label->width()); };
        EXPECT_LE(message.top() - title.top(), textHeight(empty->titleView()) + 16) << "the line under its title";
        EXPECT_LE(action.top() - message.top(), textHeight(empty->messageView()) + 48) << "the button under the line";
        const int room = view->height() - rect(view->findChild<KitSegmentedControl*>()).bottom();
        EXPECT_LT(std::abs((title.top() + action.bottom()) / 2 - (view->height() - room / 2)), room / 4)
            << "in the middle of the room below the header";
        const QRect search = rect(view->findChild<QLineEdit*>());
        EXPECT_GE(action.left(), search.left());
        EXPECT_LE(action.right(), search.left() + maximumWidth(MiniDesignPageLayout::list) - 40);
    }
}

TEST_F(ContactsScreens, TheListKeepsItsReadingColumnOnAWideWindow)
{
    auto view = open(NativeContactSource::quibb);
    view->resize(1280, 900);
    ASSERT_TRUE(waitUntil([&] { return screen->store().contacts().size() == 50; }));
    QCoreApplication::processEvents();
    const auto rect = [&](QWidget* part) { return QRect(part->mapTo(view.get(), QPoint()), part->size()); };
    const QRect list = rect(view->findChild<PaintedListView*>());
    // The page's column, its rows' insets of 20 inside it.
    EXPECT_EQ(list.width(), maximumWidth(MiniDesignPageLayout::list));
    EXPECT_NEAR(list.center().x(), 640, 2) << "centred";
    // The search row stands in the same column, where the rows' text starts.
    const QRect search = rect(view->findChild<QLineEdit*>());
    EXPECT_EQ(search.left(), list.left() + 20);
    EXPECT_LE(search.right(), list.right() - 20);
}

TEST_F(ContactsScreens, TheEditorsFieldsLineUpOnThePagesBackgroundAndCancelIsTheQuietExit)
{
    std::unique_ptr<NativeContactEditor> sheet(editAda());
    NativeContactEditor& editor = *sheet;
    editor.show();
    QCoreApplication::processEvents();
    // Every field and every row's button starts at one left edge, whatever its section.
    QSet<int> lefts;
    for (QWidget* field : editor.findChildren<QWidget*>()) {
        const bool formRow = qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field)
                             || (qobject_cast<QPushButton*>(field) && field->parentWidget() != &editor);
        if (formRow && field->isVisibleTo(&editor))
            lefts.insert(field->mapTo(&editor, QPoint()).x());
    }
    EXPECT_EQ(lefts.size(), 1) << "left edges: " << lefts.size();
    // The quiet way out: a text button, no push button's frame, at the bar's leading edge.
    const QAbstractButton* cancel = sheetButton(editor, QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(qobject_cast<const QPushButton*>(cancel) && !static_cast<const QPushButton*>(cancel)->isFlat());
    EXPECT_LT(cancel->mapTo(&editor, QPoint()).x(), editor.width() / 4);
    for (const QPushButton* button : editor.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->text().toStdString();
    EXPECT_EQ(editor.palette().color(QPalette::Window), Palette::background().current());
    EXPECT_TRUE(editor.autoFillBackground());
}

// The editor over a short window: the kit's sheet inside it over the dimmed window, "Cancel" at the bar's
// leading edge and "Save" in view, the long form scrolling under them.
TEST_F(ContactsScreens, TheEditorOpensInsideAShortWindowWithItsBarInView)
{
    ShortWindow window;
    QPointer<NativeContactEditor> editor(editAda(window.over()));
    editor->show();
    QCoreApplication::processEvents();
    expectOnePresentation(*editor, window, QStringLiteral("Cancel"));
    QAbstractButton* save = sheetButton(*editor, QStringLiteral("Save"));
    ASSERT_TRUE(save);
    EXPECT_TRUE(inView(*editor, *save));
    EXPECT_GT(save->mapTo(editor, QPoint()).x(), editor->width() / 2) << "at the trailing edge";
    delete editor.data();
}

// "New contact" is the page's one action, drawn as a bar item: a plus and its words with room around them,
// nothing drawn against its edges.
TEST_F(ContactsScreens, NewContactLeavesRoomAroundItsWords)
{
    auto view = open(NativeContactSource::quibb);
    QAbstractButton* add = nullptr;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        if (button->accessibleName() == u"New contact")
            add = button;
    ASSERT_TRUE(add && add->isVisibleTo(view.get()));
    const QImage drawn = add->grab().toImage();
    const QColor ground = add->palette().color(add->backgroundRole());
    const auto inked = [&](int x) {
        for (int y = 0; y < drawn.height(); ++y) {
            const QColor c = drawn.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue())
                > 24)
                return true;
        }
        return false;
    };
    int first = -1, last = -1;
    for (int x = 0; x < drawn.width(); ++x)
        if (inked(x)) {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GE(first, 0) << "nothing drawn";
    EXPECT_GE(first, 8) << "drawn against its leading edge";
    EXPECT_LE(last, drawn.width() - 9) << "drawn against its trailing edge";
}

TEST(ContactPhotos, StrictBase64Only)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString good = QString::fromLatin1(png.toBase64());
    EXPECT_EQ(ContactPhotos::bytes(good), png);
    EXPECT_FALSE(ContactPhotos::bytes(good.left(20) + u'\n' + good.mid(20)));
    EXPECT_FALSE(ContactPhotos::bytes(good + QStringLiteral("!")));
    EXPECT_FALSE(ContactPhotos::bytes(QStringLiteral("\u00e9AAA")));
    // The padding is part of the text: left out or moved, the photo is none.
    EXPECT_EQ(ContactPhotos::bytes(QStringLiteral("QUI=")), QByteArray("AB"));
    for (const char* unpadded : {"QUI", "QQ", "QQ=", "QQ==QQ==", "Q==="})
        EXPECT_FALSE(ContactPhotos::bytes(QString::fromLatin1(unpadded))) << unpadded;
    // A photo of 20 MB is refused by the decoder's budget, off the window's thread.
    ContactPhotos photos;
    NativeContact contact;
    contact.id = QStringLiteral("big");
    contact.photo = QString(20 * 1024 * 1024, u'A');
    bool decoded = false;
    QObject::connect(&photos, &ContactPhotos::decoded, [&] { decoded = true; });
    EXPECT_FALSE(photos.photo(contact));
    contact.id = QStringLiteral("small");
    contact.photo = good;
    EXPECT_FALSE(photos.photo(contact)); // not yet
    ASSERT_TRUE(waitUntil([&] { return decoded; }));
    EXPECT_TRUE(photos.photo(contact));
}

} // namespace
