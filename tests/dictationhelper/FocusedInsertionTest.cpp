/*
 * Runs FocusedInsertion against a fake field, fake paste keys and a fake keyboard, but with the
 * application's real clipboard. capture() takes the target from the field, insert() runs to its
 * end under runTask, and the tests compare the resulting metric, the keystroke counts, the field's
 * value and the clipboard. FakePaste and FakeTyping are built on the same FakeAccessibility the
 * insertion reads, so words that land can be read back. Whether a case alters the field before or
 * after capture() decides if it describes the target itself or a change behind the insertion's
 * back.
 */
#include "tests/dictationhelper/HelperFakes.h"
#include "tests/support/RunTask.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tessary::test {

// Reads the clipboard at the moment of the call, so during a paste it yields what the insertion
// has put there, not what the user had.
QString FakePaste::clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

namespace {

// What the user had on the clipboard before dictating.
void putUserClipboard(const QByteArray& bytes)
{
    // Carries a custom format beside the text, so that a restore which brings back only the text
    // is caught. The clipboard takes ownership of the object in setMimeData().
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-user"), bytes);
    data->setText(QStringLiteral("user text"));
    QGuiApplication::clipboard()->setMimeData(data);
}

// Needs both formats to match; a clipboard without data counts as not restored.
bool userClipboardBack(const QByteArray& bytes)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(QStringLiteral("application/x-user")) == bytes
           && data->text() == QStringLiteral("user text");
}

TEST(FocusedInsertionTest, PastesVerifiesAndRestoresOnlyAnUntouchedClipboard)
{
    // One situation and its expected outcome. arrange runs after capture(), so it changes what
    // insert() finds, not what was captured.
    struct Case {
        std::string name;
        qsizetype clipboardBytes;
        std::function<void(FakeAccessibility&, FakePaste&)> arrange;
        DictationMetric result;
        // Also true for the blocked cases, where the user's data must still be there although
        // nothing was pasted.
        bool userClipboardRestored;
        int pastes;
    };
    const std::vector<Case> cases{
        {"pasted and read back", 16, [](FakeAccessibility&, FakePaste&) {}, DictationMetric::insertionPasteVerified,
         true, 1},
        {"no answer while the application reads our clipboard, then the text shows", 16,
         [](FakeAccessibility& a, FakePaste& p) {
             // Stands for an application too busy to answer: the field loses its focus entry at
             // the keystroke and comes back 120 ms later with the text in it. Verification must
             // therefore keep reading past a missing answer to reach insertionPasteVerified.
             p.onPaste = [&a] {
                 const auto focused = a.focused;
                 // Worked out now, while the clipboard still holds the dictated words; by the time
                 // the timer fires the user's data may be back. With "Hello" in the field and "
                 // world" on the clipboard this gives "Hello world".
                 const QString landed =
                     *DictationInsertionPolicy::expectedValue(*a.value, *a.range, FakePaste::clipboardText());
                 a.focused.reset();
                 QTimer::singleShot(120, [&a, focused, landed] {
                     a.focused = focused;
                     a.value = landed;
                 });
             };
         },
         DictationMetric::insertionPasteVerified, true, 1},
        {"the field never shows the text", 16, [](FakeAccessibility&, FakePaste& p) { p.pasteLands = false; },
         DictationMetric::insertionUnverified, true, 1},
        {"someone copied meanwhile: their copy stays", 16,
         [](FakeAccessibility&, FakePaste& p) {
             // A foreign copy replaces the dictated words on the clipboard, so putting the user's
             // old data back would destroy something newer. That is why this case expects no
             // restore.
             p.onPaste = [] { QGuiApplication::clipboard()->setText(QStringLiteral("copied by a manager")); };
         },
         DictationMetric::insertionUnverified, false, 1},
        {"9 MiB on the clipboard blocks and is left alone", 9 * 1024 * 1024, [](FakeAccessibility&, FakePaste&) {},
         DictationMetric::insertionBlocked, true, 0},
        {"a password field now has the focus", 16, [](FakeAccessibility& a, FakePaste&) { a.focused->secure = true; },
         DictationMetric::insertionBlocked, true, 0},
        {"the user moved the caret", 16,
         [](FakeAccessibility& a, FakePaste&) {
             // The caret jumps to the start after capture, so the words would land in the wrong
             // place. The insertion must block before any keystroke.
             a.range = DictationInsertionPolicy::Range{0, 0};
         },
         DictationMetric::insertionBlocked, true, 0},
    };
    for (const Case& c : cases) {
        auto field = std::make_shared<FakeAccessibility>();
        auto paste = std::make_shared<FakePaste>(field);
        // Fills the custom format with the case's size: 16 bytes, or 9,437,184 for the 9 MiB case.
        const QByteArray user(c.clipboardBytes, 'u');
        putUserClipboard(user);
        // Must come before arrange: a field that was already secure would yield no capture, and
        // the focus change during a take would go untested.
        const auto captured = FocusedInsertion::capture(field, paste);
        ASSERT_TRUE(captured) << c.name;
        c.arrange(*field, *paste);
        auto insertion = std::make_shared<FocusedInsertion>(*captured);
        int beforePaste = 0;
        const DictationMetric result = runTask(insertion->insert(
            QStringLiteral(" world"), [] { return true; }, [&] { ++beforePaste; }));
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(paste->pastes, c.pastes) << c.name;
        // The hook runs once for a keystroke and not at all when the insertion blocks, so a caller
        // can rely on it as the sign that a paste is about to happen.
        EXPECT_EQ(beforePaste, c.pastes) << c.name;
        EXPECT_EQ(userClipboardBack(user), c.userClipboardRestored) << c.name;
        EXPECT_FALSE(paste->controlDown) << c.name << ": Control is released whatever happens";
        if (c.result == DictationMetric::insertionPasteVerified) {
            EXPECT_EQ(field->value, QStringLiteral("Hello world"));
        }
    }
}

TEST(FocusedInsertionTest, AnEditableFieldTakesTheTextItselfAndATerminalPastesWithShift)
{
    // Here arrange describes the kind of field, and the counters tell which of the two ways the
    // words took.
    struct Case {
        std::string name;
        std::function<void(FakeAccessibility&)> arrange;
        DictationMetric result;
        // Counts attempts, including refused ones: the refusing field expects 1 replacement and 0
        // pastes, which shows that no second way is tried after a refusal.
        int replacements;
        int pastes;
        bool withShift;
    };
    const std::vector<Case> cases{
        {"editable: inserted through the bus", [](FakeAccessibility& a) { a.editableText = true; },
         DictationMetric::insertionPasteVerified, 1, 0, false},
        {"editable but it refuses: no paste behind its back",
         [](FakeAccessibility& a) {
             a.editableText = true;
             a.acceptsText = false;
         },
         DictationMetric::insertionUnverified, 1, 0, false},
        {"a terminal: Ctrl+Shift+V", [](FakeAccessibility& a) { a.focused->terminal = true; },
         DictationMetric::insertionPasteVerified, 0, 1, true},
        {"a plain field: Ctrl+V", [](FakeAccessibility&) {}, DictationMetric::insertionPasteVerified, 0, 1, false},
    };
    for (const Case& c : cases) {
        auto field = std::make_shared<FakeAccessibility>();
        // Applied before capture(), unlike in the test above, because these traits belong to the
        // target from the start.
        c.arrange(*field);
        auto paste = std::make_shared<FakePaste>(field);
        putUserClipboard("mine");
        auto insertion = std::make_shared<FocusedInsertion>(*FocusedInsertion::capture(field, paste));
        const DictationMetric result = runTask(insertion->insert(
            QStringLiteral(" world"), [] { return true; }, [] {}));
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(field->replacements, c.replacements) << c.name;
        EXPECT_EQ(paste->pastes, c.pastes) << c.name;
        EXPECT_EQ(paste->pastedWithShift, c.withShift) << c.name;
        EXPECT_FALSE(paste->shiftDown || paste->controlDown) << c.name << ": keys released";
        // Holds for both ways: after a paste the user's data is put back, and after a direct
        // replacement it must be there as well.
        EXPECT_TRUE(userClipboardBack("mine")) << c.name;
        if (c.result == DictationMetric::insertionPasteVerified) {
            EXPECT_EQ(field->value, QStringLiteral("Hello world")) << c.name;
        }
    }
}

// Where the paste keys cannot be pressed (Wayland), the desktop's keyboard types the words into a field
// without editable text; the clipboard is never touched on that way.
TEST(FocusedInsertionTest, WithoutPasteKeysTheDesktopsKeyboardTypesTheWords)
{
    // Combines what the desktop offers with what the field supports. Editable text wins over
    // typing, and typing is used only when there are neither paste keys nor editable text.
    struct Case {
        std::string name;
        bool keys;
        bool editable;
        bool typingOffered;
        bool typingAccepts;
        DictationMetric result;
        // Counts requests to type, so a declined keyboard still gives 1, with insertionUnverified
        // as the result.
        int typed;
        int pastes;
    };
    const std::vector<Case> cases{
        {"no paste keys: typed", false, false, true, true, DictationMetric::insertionPasteVerified, 1, 0},
        {"no paste keys, the user declined the keyboard", false, false, true, false,
         DictationMetric::insertionUnverified, 1, 0},
        {"no paste keys, editable: through the bus", false, true, true, true, DictationMetric::insertionPasteVerified,
         0, 0},
        {"paste keys: pasted, as on X11", true, false, true, true, DictationMetric::insertionPasteVerified, 0, 1},
    };
    for (const Case& c : cases) {
        auto field = std::make_shared<FakeAccessibility>();
        field->editableText = c.editable;
        auto paste = std::make_shared<FakePaste>(field);
        paste->keys = c.keys;
        auto typing = std::make_shared<FakeTyping>(field);
        typing->offered = c.typingOffered;
        typing->accepts = c.typingAccepts;
        putUserClipboard("mine");
        // Taken after putUserClipboard(), whose own write would otherwise count as a change.
        const quint64 changes = paste->changeCount();
        auto insertion = std::make_shared<FocusedInsertion>(*FocusedInsertion::capture(field, paste, typing));
        const DictationMetric result = runTask(insertion->insert(
            QStringLiteral(" world"), [] { return true; }, [] {}));
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(typing->typed.size(), c.typed) << c.name;
        if (c.typed > 0) {
            EXPECT_EQ(typing->typed.first(), QStringLiteral(" world")) << c.name;
            // Comparing contents would not be enough: writing the words and then restoring the
            // user's data ends with the same contents, while the change count gives it away.
            EXPECT_EQ(paste->changeCount(), changes) << c.name << ": the clipboard is never written";
        }
        EXPECT_EQ(paste->pastes, c.pastes) << c.name;
        EXPECT_TRUE(userClipboardBack("mine")) << c.name;
        if (c.result == DictationMetric::insertionPasteVerified) {
            EXPECT_EQ(field->value, QStringLiteral("Hello world")) << c.name;
        }
    }
}

TEST(FocusedInsertionTest, CapturesNothingSecretOrUnreadable)
{
    auto field = std::make_shared<FakeAccessibility>();
    auto paste = std::make_shared<FakePaste>(field);
    // The baseline: the untouched fake can be captured, so each refusal below comes from the one
    // property changed before it.
    EXPECT_TRUE(FocusedInsertion::capture(field, paste));
    field->focused->secure = true;
    EXPECT_FALSE(FocusedInsertion::capture(field, paste));
    EXPECT_TRUE(FocusedInsertion::isSecureInput(*field));
    // Undone before the next property changes; otherwise the secure flag would still explain the
    // refusal.
    field->focused->secure = false;
    field->focused->pid = QCoreApplication::applicationPid();
    EXPECT_FALSE(FocusedInsertion::capture(field, paste)) << "never the helper itself";
    field->focused->pid = 4242;
    // A field whose value cannot be read gives nothing to compare with after a paste, so it is
    // refused at capture.
    field->value.reset();
    EXPECT_FALSE(FocusedInsertion::capture(field, paste));
    field->value = QStringLiteral("x");
    field->isTrusted = false;
    EXPECT_FALSE(FocusedInsertion::capture(field, paste));
}

// The trigger's grab of the keyboard takes the focus from the field's window, which may give it up before
// the field is read: the field focused last is the target when the server still gives its program the
// keyboard's focus.
TEST(FocusedInsertionTest, AFieldWhoseWindowGaveUpTheFocusToTheGrabIsTakenWhileItsProgramHasTheKeyboard)
{
    // The field belongs to process 4242. Only the first case is captured: in the second another
    // program has the keyboard, in the third the owner is unknown, and in the fourth the field is
    // secure.
    const struct {
        std::optional<qint64> owner;
        bool secure;
        bool captured;
    } cases[] = {{4242, false, true}, {4343, false, false}, {std::nullopt, false, false}, {4242, true, false}};
    for (const auto& [owner, secure, captured] : cases) {
        auto field = std::make_shared<FakeAccessibility>();
        auto paste = std::make_shared<FakePaste>(field);
        // Moves the focused field into last and leaves focused empty, which is the state the grab
        // causes.
        field->last = std::exchange(field->focused, std::nullopt);
        field->last->secure = secure;
        const auto insertion = FocusedInsertion::capture(field, paste, nullptr, owner);
        EXPECT_EQ(insertion.has_value(), captured) << owner.value_or(0) << (secure ? " secure" : "");
        // Reports a secure field only when its program has the keyboard, which is true of the
        // fourth case alone; an empty owner never equals 4242.
        EXPECT_EQ(FocusedInsertion::isSecureInput(*field, owner), secure && owner == 4242);
        if (!insertion)
            continue;
        EXPECT_EQ(insertion->value, QStringLiteral("Hello"));
        // Once the grab ends the field has the focus again, and the words go in.
        field->focused = field->last;
        // A target found through last must work like any other once the focus is back, so the
        // whole insertion is run on it.
        EXPECT_EQ(runTask(std::make_shared<FocusedInsertion>(*insertion)
                              ->insert(
                                  QStringLiteral(" there"), [] { return true; }, [] {})),
                  DictationMetric::insertionPasteVerified);
        EXPECT_EQ(field->value, QStringLiteral("Hello there"));
    }
}

TEST(FocusedInsertionTest, ACallerThatStopsAgreeingBlocksBeforeThePaste)
{
    auto field = std::make_shared<FakeAccessibility>();
    auto paste = std::make_shared<FakePaste>(field);
    putUserClipboard("mine");
    auto insertion = std::make_shared<FocusedInsertion>(*FocusedInsertion::capture(field, paste));
    // Counts how often insert() asks whether the take is still valid. Calls 1 and 2 answer true
    // and call 3 answers false, so an insertion that asked fewer than three times before the
    // keystroke would paste and fail the test.
    int checks = 0;
    // Valid for the first checks only: the take ends during the wait before the keystroke.
    const DictationMetric result = runTask(insertion->insert(
        QStringLiteral("x"), [&] { return ++checks <= 2; }, [] {}));
    EXPECT_EQ(result, DictationMetric::insertionBlocked);
    EXPECT_EQ(paste->pastes, 0);
    // By the time the caller stops agreeing the dictated words may already be on the clipboard, so
    // giving up must leave the user's data in place too.
    EXPECT_TRUE(userClipboardBack("mine"));
}

} // namespace
} // namespace tessary::test
