// The texts the programs show name no other platform: every string in the sources of the programs and
// of the stand-in, and every line of what the desktop shows of them (entries, store listing), read for
// the words of another platform. The few that really speak of the user's phone are listed.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Upper and lower case count, and a word must stand alone: a letter, digit or underscore on either
// side rules it out. "Tessary-iOS/1" matches because a hyphen and a slash are neither, while
// "AppleHealthView" does not.
const QRegularExpression& platformWords()
{
    static const QRegularExpression words(QStringLiteral(
        "(?<![A-Za-z0-9_])(Mac|macOS|MacBook|iOS|iPadOS|Apple|iPhone|iPad|iCloud|watchOS|Xcode)(?![A-Za-z0-9_])"));
    return words;
}

// An entry applies when the file path is equal and the string contains the text. The reason is for
// the reader; no check uses it.
struct Allowed {
    const char* file; // relative to the source tree
    const char* text; // a part of the string
    const char* why;
};

// Texts that speak of the user's phone, or are no text a person reads.
const Allowed allowed[] = {
    {"Tessary/addressbook/VCardRecords.cpp", "iPhone", "a number the address book keeps as the phone's own"},
    {"Tessary/api/AnalyticsIngestionAPI.cpp", "Tessary-iOS/1", "the ingestion service's agent header"},
    {"Tessary/features/health/ui/AppleHealthView.cpp", "Connect Health on iPhone or iPad", "Health syncs on the phone"},
    {"Tessary/features/health/ui/AppleHealthView.cpp", "On your iPhone or iPad, open Quibb", "the same"},
    {"Tessary/features/health/ui/AppleHealthView.cpp", "syncs from Quibb on your iPhone or iPad", "the same"},
    {"Tessary/features/health/ui/AppleHealthView.cpp", "permission screens on your iPhone or iPad", "the same"},
    {"TessaryCore/health/AppleHealthCatalog.cpp", "Apple Exercise Time", "a Health type of the phone, by its name"},
};

// One string to check. For a packaging file that is not C++ it holds a whole line.
struct Found {
    QString file;
    int line = 0;
    QString text;
};

// The string literals of C++ source, with the line each starts on; comments and characters skipped.
std::vector<Found> literals(const QString& file, const QString& source)
{
    // A single pass over the source, where the order of the branches matters: comments go first so
    // that quotes inside them open nothing, and a raw string is tried before a plain quote.
    std::vector<Found> out;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            // Stops on the line break itself, which the first branch then counts.
            while (i < n && source[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(source[i] == u'*' && source[i + 1] == u'/')) {
                line += source[i] == u'\n';
                ++i;
            }
            i += 2;
        } else if (c == u'R' && i + 1 < n && source[i + 1] == u'"') {
            // R"delimiter( … )delimiter"
            const qsizetype open = source.indexOf(u'(', i + 2);
            // The closing mark repeats the delimiter: R"x(a)x" ends at )x" and gives the text a.
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(close, open);
            const QString text = source.mid(open + 1, end - open - 1);
            out.push_back({file, line, text});
            // Added after the literal is stored, so that its line is the one it starts on.
            line += int(text.count(u'\n'));
            i = end + close.size();
        } else if (c == u'\'' && i > 0 && source[i - 1].isDigit()) {
            // Taken as an opening quote, the separator would swallow the code after it as a
            // character literal.
            ++i; // a digit separator: 10'000
        } else if (c == u'"' || c == u'\'') {
            // Character literals are scanned like strings but not stored; otherwise the quote in
            // '"' would open a string.
            const QChar quote = c;
            QString text;
            ++i;
            while (i < n && source[i] != quote && source[i] != u'\n') {
                // The backslash and the character after it are taken together, so an escaped quote
                // does not end the literal. Escapes stay in the text as written.
                if (source[i] == u'\\' && i + 1 < n)
                    text += source[i++];
                text += source[i++];
            }
            ++i;
            // Adjacent literals that the compiler would join are stored one by one, so an allowed
            // text has to lie within one of them.
            if (quote == u'"')
                out.push_back({file, line, text});
        } else {
            ++i;
        }
    }
    return out;
}

TEST(VisibleText, NamesNoOtherPlatformButThePhoneWhereItSpeaksOfIt)
{
    const QDir tree(QStringLiteral(TESSARY_SOURCE_DIR));
    // Directories under the source tree. The tests are not among them, so the words spelled out in
    // this file are not read.
    const QStringList programs{
        QStringLiteral("Tessary"),        QStringLiteral("TessaryCore"),        QStringLiteral("TessaryShare"),
        QStringLiteral("CardScanKit"),    QStringLiteral("QuibbCharacter"),     QStringLiteral("QuibbCompanion"),
        QStringLiteral("QuibbDictation"), QStringLiteral("QuibbFennickBridge"), QStringLiteral("QuibbUpdater"),
        QStringLiteral("StandInBackend"), QStringLiteral("packaging")};
    std::vector<Found> found;
    for (const QString& program : programs) {
        QDirIterator files(tree.filePath(program), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = tree.relativeFilePath(path);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            if (path.endsWith(u".cpp") || path.endsWith(u".h")) {
                for (Found& literal : literals(relative, source))
                    found.push_back(std::move(literal));
            } else if (program == u"packaging") {
                const QStringList lines = source.split(u'\n');
                for (qsizetype l = 0; l < lines.size(); ++l)
                    found.push_back({relative, int(l) + 1, lines[l]});
            }
        }
    }
    // A wrong source directory yields no files and no hits, which would pass for a good result
    // without this floor.
    ASSERT_GT(found.size(), 10000u) << "the sources were not found under " TESSARY_SOURCE_DIR;

    std::vector<bool> used(std::size(allowed), false);
    QStringList hits;
    for (const Found& text : found) {
        if (!platformWords().match(text.text).hasMatch())
            continue;
        bool listed = false;
        for (size_t a = 0; a < std::size(allowed); ++a) {
            // The first entry that fits is the one marked used. An entry whose strings are all
            // taken by an earlier one is reported below as no longer found.
            if (text.file == QLatin1String(allowed[a].file) && text.text.contains(QString::fromUtf8(allowed[a].text))) {
                listed = used[a] = true;
                break;
            }
        }
        // The text goes in last, so a %1 inside it is not taken for a place to fill.
        if (!listed)
            hits << QStringLiteral("%1:%2: %3").arg(text.file).arg(text.line).arg(text.text.left(160));
    }
    EXPECT_TRUE(hits.isEmpty()) << "another platform's words in a text:\n" << hits.join(u'\n').toStdString();
    // Keeps the list from outliving the strings it excuses.
    for (size_t a = 0; a < std::size(allowed); ++a)
        EXPECT_TRUE(used[a]) << "listed but no longer found, leave it out: " << allowed[a].file << ": "
                             << allowed[a].text;
}

} // namespace
