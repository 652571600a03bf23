#include "TessaryCore/dictation/DictationStyle.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tessary;

namespace {

// A style read from any JSON value, scalars included (wrapped in an array to parse).
std::optional<DictationStyle> styleFrom(const char* text)
{
    try {
        return json::decode<std::vector<DictationStyle>>(QByteArray("[") + text + "]").at(0);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

TEST(DictationStyle, PresetsAndLimits)
{
    const std::vector<DictationStyle> all = DictationStyle::allCases();
    QStringList ids, titles;
    for (const DictationStyle& style : all) {
        ids << style.rawValue();
        titles << style.title();
        EXPECT_FALSE(style.isCustom());
        EXPECT_FALSE(style.instructions());
        EXPECT_EQ(style.id(), style.rawValue());
        EXPECT_EQ(style.wireValue(), style.rawValue());
    }
    EXPECT_EQ(ids, QStringList({"original", "natural", "casual", "concise", "polished"}));
    EXPECT_EQ(titles, QStringList({"Original", "Natural", "Casual", "Concise", "Polished"}));
    EXPECT_EQ(DictationStyle::veryCasual().rawValue(), "very_casual");
    EXPECT_EQ(DictationStyle::veryCasual().title(), "Very_casual");

    EXPECT_EQ(DictationStyle::nameLimit, 40);
    EXPECT_EQ(DictationStyle::instructionsLimit, 2000);
    EXPECT_EQ(DictationStyle::customLimit, 20);
    EXPECT_EQ(DictationStyle::demoInput.toUtf8().size(), 149);
    EXPECT_TRUE(DictationStyle::demoInput.startsWith("Um, hey Nora,"));
    EXPECT_TRUE(DictationStyle::demoInput.endsWith("so let's go with that."));
}

TEST(DictationStyle, LookupMigrationAndSavedIdentifiers)
{
    struct Case {
        const char* raw;
        std::optional<QString> parsed; // init(rawValue:)
        QString saved; // saved(_:) and, for a parsed preset, migrated
    };
    const Case cases[] = {
        {"original", QString("original"), "original"},
        {"concise", QString("concise"), "concise"},
        {"polished", QString("polished"), "polished"},
        {"formal", QString("formal"), "natural"},
        {"very_casual", QString("very_casual"), "casual"},
        {"excited", QString("excited"), "polished"},
        {"Natural", std::nullopt, "original"},
        {"veryCasual", std::nullopt, "original"},
        {"custom", std::nullopt, "original"},
        {"", std::nullopt, "original"},
        {"8D7C4B2A-1E0F-4A3B-9C8D-7E6F5A4B3C2D", std::nullopt, "original"},
    };
    for (const Case& c : cases) {
        const QString raw = QString::fromLatin1(c.raw);
        const auto parsed = DictationStyle::fromRawValue(raw);
        EXPECT_EQ(parsed ? std::optional(parsed->rawValue()) : std::nullopt, c.parsed) << c.raw;
        if (parsed) {
            EXPECT_FALSE(parsed->isCustom()) << c.raw;
            EXPECT_EQ(parsed->migrated().rawValue(), c.saved) << c.raw;
        }
        EXPECT_EQ(DictationStyle::saved(raw), DictationStyle::fromRawValue(c.saved)) << c.raw;
    }
    EXPECT_EQ(DictationStyle::saved(std::nullopt), DictationStyle::original());

    // A custom style stays itself, whatever its identifier.
    const DictationStyle customFormal(QStringLiteral("formal"), QStringLiteral("Stiff"), QStringLiteral("Be formal."));
    EXPECT_EQ(customFormal.migrated(), customFormal);
    EXPECT_EQ(DictationStyle::saved(customFormal.rawValue()), DictationStyle::natural());
}

TEST(DictationStyle, CustomStylesAndEquality)
{
    const DictationStyle pirate(QStringLiteral("id-1"), QStringLiteral("Pirate"), QStringLiteral("Arr."));
    EXPECT_TRUE(pirate.isCustom());
    EXPECT_EQ(pirate.title(), "Pirate");
    EXPECT_EQ(pirate.wireValue(), "custom");
    EXPECT_EQ(pirate.instructions(), QString("Arr."));
    EXPECT_EQ(DictationStyle(QStringLiteral("casual"), QString(), QString()).wireValue(), "custom");
    EXPECT_EQ(DictationStyle(QStringLiteral("x"), QString(), QStringLiteral("i")).title(), "");

    const DictationStyle other(QStringLiteral("id-1"), QStringLiteral("Pirate"), QStringLiteral("Yo ho."));
    EXPECT_NE(pirate, other);
    EXPECT_NE(DictationStyle(QStringLiteral("natural"), QString(), QString()), DictationStyle::natural());
    EXPECT_EQ(DictationStyle::fromRawValue(u"natural"), DictationStyle::natural());

    QSet<DictationStyle> set{pirate, other, DictationStyle::natural(), DictationStyle::natural()};
    EXPECT_EQ(set.size(), 3);
}

TEST(DictationStyle, Json)
{
    const DictationStyle pirate(QStringLiteral("id-1"), QStringLiteral("Pirate"), QStringLiteral("Arr."));
    EXPECT_EQ(json::encodeBytes(DictationStyle::polished()), R"("polished")");
    EXPECT_EQ(json::decode<QJsonValue>(json::encodeBytes(pirate)),
              QJsonValue(QJsonObject{{"id", "id-1"}, {"name", "Pirate"}, {"instructions", "Arr."}}));
    EXPECT_EQ(json::decode<DictationStyle>(json::encodeBytes(pirate)), pirate);
    for (const DictationStyle& preset : DictationStyle::allCases())
        EXPECT_EQ(styleFrom(json::encodeBytes(preset).constData()), preset);
    EXPECT_EQ(styleFrom(R"("excited")"), DictationStyle::excited());
    EXPECT_EQ(styleFrom(R"({"id":"natural","name":"N","instructions":"i","x":1})"),
              DictationStyle(QStringLiteral("natural"), QStringLiteral("N"), QStringLiteral("i")));

    for (const char* bad :
         {R"("custom")", R"("Natural")", R"({"id":"a","instructions":"i"})",
          R"({"id":"a","name":null,"instructions":"i"})", R"({"id":"a","name":"n"})",
          R"({"name":"n","instructions":"i"})", R"({"id":1,"name":"n","instructions":"i"})", "7", "null", "[]"})
        EXPECT_FALSE(styleFrom(bad)) << bad;
}
