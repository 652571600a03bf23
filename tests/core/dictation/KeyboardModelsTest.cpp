#include "TessaryCore/dictation/QuilletLink.h"
#include "TessaryCore/dictation/TypingKeyboardState.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <gtest/gtest.h>

using namespace tessary;
using test::at;
using Shift = TypingKeyboardState::Shift;

TEST(QuilletLink, Parse)
{
    struct Case {
        const char* url;
        std::optional<QuilletLink> link;
    };
    const Case cases[] = {
        {"tessaryhq://quillet/activate", QuilletLink::activate},
        {"tessaryhq://quillet/dictate", QuilletLink::dictate},
        {"tessaryhq://quillet/signin", QuilletLink::signin},
        {"tessaryhq://quillet/app", QuilletLink::app},
        {"tessaryhq://quillet/recents", QuilletLink::recents},
        {"TESSARYHQ://QUILLET/activate", QuilletLink::activate},
        {"tessaryhq://quillet/activate/", QuilletLink::activate},
        {"tessaryhq://quillet/%61ctivate", QuilletLink::activate},
        {"tessaryhq://quillet/Activate", std::nullopt},
        {"tessaryhq://quillet/ACTIVATE", std::nullopt},
        {"tessaryhq://quillet/activate?source=keyboard", std::nullopt},
        {"tessaryhq://quillet/activate?", std::nullopt},
        {"tessaryhq://quillet/activate#top", std::nullopt},
        {"tessaryhq://quillet/activate#", std::nullopt},
        {"tessaryhq://quillet:8080/activate", std::nullopt},
        {"tessaryhq://user@quillet/activate", std::nullopt},
        {"tessaryhq://user:secret@quillet/activate", std::nullopt},
        {"tessaryhq://:secret@quillet/activate", std::nullopt},
        {"tessaryhq://chat/activate", std::nullopt},
        {"tessaryhq://quillet.example/activate", std::nullopt},
        {"https://quillet/activate", std::nullopt},
        {"tessary://quillet/activate", std::nullopt},
        {"tessaryhq://quillet/activate/extra", std::nullopt},
        {"tessaryhq://quillet/activate//", std::nullopt},
        {"tessaryhq://quillet", std::nullopt},
        {"tessaryhq://quillet/", std::nullopt},
        {"tessaryhq:quillet/activate", std::nullopt},
        {"tessaryhq:///activate", std::nullopt},
        {"tessaryhq://quillet/%2Factivate", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = QuilletLink::parse(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(parsed ? std::optional(parsed->value()) : std::nullopt,
                  c.link ? std::optional(c.link->value()) : std::nullopt)
            << c.url;
    }
    QStringList raw;
    for (const QuilletLink link : QuilletLink::allCases())
        raw << link.rawValue();
    EXPECT_EQ(raw, QStringList({"activate", "dictate", "signin", "app", "recents"}));
    EXPECT_FALSE(QuilletLink::fromRawValue(u"Signin"));
    EXPECT_EQ(QuilletLink::fromRawValue(u"recents"), QuilletLink::recents);
}

TEST(TypingKeyboardState, ShiftTaps)
{
    struct Step {
        char op; // s = shift tap at `time`, c = typed character, l = select a layer
        double time;
        Shift shift;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"double tap locks, third unlocks, fourth starts over",
         {{'s', 0.0, Shift::once}, {'s', 0.3, Shift::locked}, {'s', 0.4, Shift::off}, {'s', 0.5, Shift::once}}},
        {"0.35 s is not a double tap", {{'s', 0.0, Shift::once}, {'s', 0.35, Shift::off}, {'s', 0.5, Shift::locked}}},
        {"typing forgets the tap", {{'s', 0.0, Shift::once}, {'c', 0, Shift::off}, {'s', 0.1, Shift::once}}},
        {"a layer change forgets the tap", {{'s', 0.0, Shift::once}, {'l', 0, Shift::once}, {'s', 0.1, Shift::off}}},
        {"a tap before the last one counts as a double tap", {{'s', 5.0, Shift::once}, {'s', 4.0, Shift::locked}}},
        {"a slow second tap toggles and is remembered",
         {{'s', 0.0, Shift::once}, {'s', 1.0, Shift::off}, {'s', 1.2, Shift::locked}}},
        {"typing keeps a locked shift", {{'s', 0.0, Shift::once}, {'s', 0.1, Shift::locked}, {'c', 0, Shift::locked}}},
    };
    for (const Case& c : cases) {
        TypingKeyboardState keyboard;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.op == 's')
                keyboard.tapShift(at(step.time));
            else if (step.op == 'c')
                keyboard.insertedCharacter();
            else
                keyboard.select(TypingLayer::numbers);
            EXPECT_EQ(keyboard.shift(), step.shift) << c.name << " step " << i;
        }
    }
}

TEST(TypingKeyboardState, CapitalisationAndText)
{
    TypingKeyboardState keyboard;
    EXPECT_EQ(keyboard.layer(), TypingLayer::letters);
    EXPECT_EQ(keyboard.shift(), Shift::off);
    EXPECT_EQ(keyboard.text("a"), "a");
    keyboard.capitalize(true);
    EXPECT_EQ(keyboard.shift(), Shift::once);
    EXPECT_EQ(keyboard.text("a"), "A");
    EXPECT_EQ(keyboard.text(QString::fromUtf16(u"\u00DF")), "SS"); // full Unicode upper-casing
    keyboard.insertedCharacter();
    EXPECT_EQ(keyboard.shift(), Shift::off);
    keyboard.capitalize(false);
    EXPECT_EQ(keyboard.shift(), Shift::off);

    // Capitalisation forgets a pending tap, except on a locked shift, which it leaves alone.
    keyboard.tapShift(at(0));
    keyboard.capitalize(true);
    keyboard.tapShift(at(0.1));
    EXPECT_EQ(keyboard.shift(), Shift::off);
    keyboard.tapShift(at(1));
    keyboard.tapShift(at(1.1));
    ASSERT_EQ(keyboard.shift(), Shift::locked);
    keyboard.capitalize(false);
    EXPECT_EQ(keyboard.shift(), Shift::locked);
    EXPECT_EQ(keyboard.text("q"), "Q");

    keyboard.select(TypingLayer::numbers);
    EXPECT_EQ(keyboard.shift(), Shift::locked);
    EXPECT_EQ(keyboard.text("a"), "a");
    keyboard.select(TypingLayer::symbols);
    EXPECT_EQ(keyboard.text("a"), "a");
}

TEST(TypingKeyboardState, BeginsSentence)
{
    struct Case {
        std::optional<QString> before;
        bool begins;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {QString(""), true},
        {QString("Hi."), false},
        {QString("Hi. "), true},
        {QString("Hi!  "), true},
        {QString("Hi ?\t"), true},
        {QString("Hi?\t"), true},
        {QString("Hi "), false},
        {QString("Hi"), false},
        {QString("Hi\n"), true},
        {QString("Hi\n "), true},
        {QString("Hi, \n"), true},
        {QString("Hi.\r\n"), false}, // the last character is CR LF, not a line feed alone
        {QString("   "), true},
        {QString("\t"), true},
        {QString("Hi.\u00A0"), true},
        {QString::fromUtf16(u"Hi.\u3000"), true},
        {QString::fromUtf16(u"Hi\u3002 "), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypingKeyboardState::beginsSentence(c.before), c.begins) << c.before.value_or("<none>").toStdString();
}

TEST(TypingKeyboardState, Rows)
{
    const auto labels = [](const std::vector<TypingKey>& row) {
        QStringList out;
        for (const TypingKey& key : row)
            out << key.label;
        return out.join(u' ');
    };
    TypingKeyboardState keyboard;
    auto rows = keyboard.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(labels(rows[0]), "q w e r t y u i o p");
    EXPECT_EQ(labels(rows[1]), "a s d f g h j k l");
    EXPECT_EQ(labels(rows[2]), "shift z x c v b n m delete");
    EXPECT_EQ(labels(rows[3]), "123 globe space return");
    EXPECT_EQ(rows[0][0], TypingKey("q", TypingAction::input("q"), 1.0));
    EXPECT_EQ(rows[2].front(), TypingKey("shift", TypingAction::shift(), 1.5));
    EXPECT_EQ(rows[2].back(), TypingKey("delete", TypingAction::deleteKey(), 1.5));
    EXPECT_EQ(rows[3][0], TypingKey("123", TypingAction::layer(TypingLayer::numbers), 1.3));
    EXPECT_EQ(rows[3][1], TypingKey("globe", TypingAction::globe(), 1.2));
    EXPECT_EQ(rows[3][2], TypingKey("space", TypingAction::space(), 5.0));
    EXPECT_EQ(rows[3][3], TypingKey("return", TypingAction::returnKey(), 2.5));

    keyboard.select(TypingLayer::numbers);
    rows = keyboard.rows();
    EXPECT_EQ(labels(rows[0]), "1 2 3 4 5 6 7 8 9 0");
    EXPECT_EQ(labels(rows[1]), "- / : ; ( ) $ & @ \"");
    EXPECT_EQ(labels(rows[2]), "#+= . , ? ! ' delete");
    EXPECT_EQ(rows[2].size(), 7u);
    EXPECT_EQ(rows[2][0], TypingKey("#+=", TypingAction::layer(TypingLayer::symbols), 1.5));
    EXPECT_EQ(rows[3][0], TypingKey("ABC", TypingAction::layer(TypingLayer::letters), 1.3));
    EXPECT_EQ(labels(rows[3]), "ABC globe space return");

    keyboard.select(TypingLayer::symbols);
    rows = keyboard.rows();
    EXPECT_EQ(labels(rows[0]), "[ ] { } # % ^ * + =");
    EXPECT_EQ(labels(rows[1]), QString::fromUtf16(u"_ \\ | ~ < > \u20AC \u00A3 \u00A5 `"));
    EXPECT_EQ(rows[2][0], TypingKey("123", TypingAction::layer(TypingLayer::numbers), 1.5));
    EXPECT_EQ(rows[3][0], TypingKey("ABC", TypingAction::layer(TypingLayer::letters), 1.3));
    for (const auto& row : rows) {
        for (const TypingKey& key : row) {
            if (key.action.kind == TypingAction::Kind::input) {
                EXPECT_EQ(key, TypingKey(key.label)) << key.label.toStdString();
            }
        }
    }

    // Equality of actions looks at the payload of its own kind only.
    EXPECT_EQ(TypingAction::input("a"), TypingAction::input("a"));
    EXPECT_NE(TypingAction::input("a"), TypingAction::input("A"));
    EXPECT_NE(TypingAction::layer(TypingLayer::numbers), TypingAction::layer(TypingLayer::symbols));
    EXPECT_NE(TypingAction::shift(), TypingAction::globe());
    EXPECT_EQ(TypingKey("x").action, TypingAction::input("x"));
}
