/*
 * Serves a workspace that is computed rather than stored: the page with a given index is rebuilt
 * from remainders of that index whenever it is asked for, so the same index gives the same page in
 * a list, a search or on its own. Home and list requests pass the provider gate and then share one
 * filter that walks the indices in order, while a single page request turns its id back into an
 * index first. What does change between requests is the public script fields, which the handlers
 * read as they answer. The module must be installed before a request can arrive, because the
 * handlers reach the gate through the server pointer kept there.
 */
#include "StandInBackend/modules/NotionModule.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/ProviderGate.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace tessary::standin {

namespace {

// Picked by index % 10, so the array must keep at least ten entries.
const char* const pageTopics[] = {"Roadmap", "Meeting notes", "Onboarding", "Design system", "Reading list",
                                  "Recipes", "Travel plans",  "Team wiki",  "Budget",        "Ideas"};
const char* const pagePlaces[] = {"Workspace / Team", "Workspace / Personal", "Workspace / Projects / Launch", ""};
// One grapheme each, the last a joined sequence.
const char* const pageEmoji[] = {"📘", "🚀", "🧪", "👩🏽‍💻"};

// The home walks this list and the list route checks names against it. A key added here also needs
// a branch in inSection, or its section comes out empty.
const QStringList notionSectionKeys{"favorites", "recent", "private", "shared"};

// The inverse of pageID: gives -1 for an id that no page has.
int pageIndexOf(const QString& id)
{
    // This id lacks the "pg_" prefix, so it has to be recognised before the prefix test turns it
    // away.
    if (id == NotionModule::pageID(2))
        return 2;
    if (!id.startsWith(u"pg_"))
        return -1;
    bool ok = false;
    const int index = id.mid(3).toInt(&ok);
    // Building the id again and comparing rejects other spellings of a number: "pg_007" parses as
    // 7 but page 7 is "pg_7", and "pg_2" fails because page 2 has the special id.
    return ok && index >= 0 && index < NotionModule::pageCount && NotionModule::pageID(index) == id ? index : -1;
}

} // namespace

QString NotionModule::pageID(int index)
{
    // One id holds a slash and a space: it must still travel as one path segment.
    if (index == 2)
        return QStringLiteral("pg/2 notes");
    return QStringLiteral("pg_%1").arg(index);
}

// The name must keep matching the pattern in icon(), which reads the number and the extension back
// out of it.
QString NotionModule::iconName(int index, bool svg)
{
    return QStringLiteral("notion-%1.%2").arg(index).arg(svg ? QStringLiteral("svg") : QStringLiteral("png"));
}

QJsonObject NotionModule::page(int index) const
{
    // True for 7, 32, 57, 82 and so on, 40 of the 1,000 pages.
    const bool database = index % 25 == 7;
    // Index 12 becomes "Onboarding 13": topic 2, then the index plus one. Indices 41, 138, 235 and
    // so on get an empty title, with the key still present, so no search can find them.
    QJsonObject p{
        {"id", pageID(index)},
        {"title", index % 97 == 41
                      ? QString()
                      : QStringLiteral("%1 %2").arg(QLatin1StringView(pageTopics[index % 10])).arg(index + 1)}};
    // The special cases sit inside the database series: 32 and 132 get a plain http address, 57
    // and 157 a different host, while 7 and 82 get the ordinary link.
    if (database) {
        p.insert("kind", "database");
        // Most databases open in Notion; a few carry links that must not be opened.
        if (index % 100 == 32)
            p.insert("url", QStringLiteral("http://www.notion.so/db-%1").arg(index));
        else if (index % 100 == 57)
            p.insert("url", QStringLiteral("https://notion.so.example.com/db-%1").arg(index));
        else
            p.insert("url", QStringLiteral("https://www.notion.so/db-%1").arg(index));
    } else {
        p.insert("url", QStringLiteral("https://www.notion.so/Page-%1").arg(index));
        // Index 5 gets "Workspace / Personal". For a remainder of 3 the key is left out
        // altogether, which is a different case from an empty path.
        if (index % 4 != 3)
            p.insert("path", QLatin1StringView(pagePlaces[index % 4]).toString());
    }
    // Index 5, 18, 31 and so on carry words instead of a timestamp. Otherwise the day is 1 to 28,
    // padded to two digits, so that it is valid in any month: index 30 gives day 03.
    p.insert("edited_at", index % 13 == 5
                              ? QStringLiteral("last week")
                              : QStringLiteral("2026-11-%1T10:15:00Z").arg(1 + index % 28, 2, 10, QChar(u'0')));
    const auto icon = [this](const QString& name) {
        return QJsonObject{{"type", "image"}, {"url", iconOrigin + QStringLiteral("/notion/icons/") + name}};
    };
    // The remainder picks the kind of icon, and 4 leaves display_icon out. Within case 0, index /
    // 6 steps through the emoji, so index 6 shows the second one and index 24 the first again.
    switch (index % 6) {
    case 0:
        p.insert("display_icon",
                 QJsonObject{{"type", "emoji"}, {"emoji", QString::fromUtf8(pageEmoji[(index / 6) % 4])}});
        break;
    // Two emoji in a field that elsewhere holds one.
    case 1: p.insert("display_icon", QJsonObject{{"type", "emoji"}, {"emoji", QStringLiteral("✅✅")}}); break;
    case 2: p.insert("display_icon", icon(iconName(index, true))); break;
    case 3: p.insert("display_icon", icon(iconName(index, false))); break;
    case 5:
        // Built by hand instead of through the lambda, so this address stays on plain http
        // whatever iconOrigin is set to.
        p.insert("display_icon",
                 QJsonObject{{"type", "image"},
                             {"url", QStringLiteral("http://127.0.0.1/notion/icons/") + iconName(index, false)}});
        break;
    default: break;
    }
    return p;
}

// The handlers capture this module, so it must outlive the routes. Of the four, the list route
// alone goes through heldLists: home, single pages and icons are answered even while lists are
// held back.
void NotionModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", QStringLiteral("/notion/icons/{name}"), [](const Request& r) { return icon(r); });
    server.route("GET", QStringLiteral("/api/v1/notion/home"), [this](const Request& r) { return home(r); });
    heldLists.route(server, "GET", QStringLiteral("/api/v1/notion/pages"),
                    [this](const Request& r) { return pages(r); });
    server.route("GET", QStringLiteral("/api/v1/notion/pages/{id}"), [this](const Request& r) { return one(r); });
}

Response NotionModule::icon(const Request& request)
{
    // Drawn when asked for; no session is needed, as for any picture on the web.
    const QString name = request.params.value(QStringLiteral("name"));
    // Accepts any run of digits, without comparing it with pageCount. Being static, the pattern is
    // compiled once.
    static const QRegularExpression known(QStringLiteral("^notion-(\\d+)\\.(svg|png)$"));
    const auto match = known.match(name);
    if (!match.hasMatch())
        return Response::error(404, QStringLiteral("Not found"));
    const bool svg = match.captured(2) == u"svg";
    Response answer;
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(svg ? "image/svg+xml" : "image/png")));
    answer.body = ConnectionsModule::drawnArtwork(match.captured(1), svg);
    return answer;
}

// Sections overlap: index 10 is in favorites, recent and private, while index 3 is in recent
// alone. Private and shared never share a page.
bool NotionModule::inSection(const QString& section, int index) const
{
    // The 100 multiples of ten plus the eight databases below 200, so favorites holds both kinds
    // and needs more than one list answer.
    if (section == u"favorites")
        return index % 10 == 0 || (index % 25 == 7 && index < 200);
    if (section == u"recent")
        return true;
    if (section == u"private")
        return index % 3 == 1;
    if (section == u"shared")
        return index % 3 == 2;
    return false;
}

// An empty section or an empty query switches that filter off. The offset counts pages that passed
// the filters, not page indices.
QJsonObject NotionModule::collection(const QString& section, int offset, const QString& query) const
{
    QJsonArray list;
    int matched = 0;
    bool more = false;
    for (int i = 0; i < pageCount; ++i) {
        const QJsonObject p = page(i);
        if (!section.isEmpty() && !inSection(section, i))
            continue;
        if (!query.isEmpty() && !p.value("title").toString().contains(query, Qt::CaseInsensitive))
            continue;
        if (matched++ < offset)
            continue;
        // Reached when the list is full and one more page has matched, which is what proves there
        // is more. A last answer of exactly 25, such as recent at offset 975, therefore gets no
        // cursor.
        if (list.size() == pagesPerCollection) {
            more = true;
            break;
        }
        list.append(p);
    }
    QJsonObject out{{"status", "ready"}, {"pages", list}};
    if (more)
        out.insert("next_cursor", QStringLiteral("pages~%1").arg(offset + pagesPerCollection));
    return out;
}

Response NotionModule::home(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("notion"));
    if (gate.refusal)
        return *gate.refusal;
    const QString only = request.query.queryItemValue(QStringLiteral("section"), QUrl::FullyDecoded);
    QJsonObject sections;
    for (const QString& key : notionSectionKeys) {
        // A section name that isn't known skips all four keys and still answers 200, with no
        // sections.
        if (!only.isEmpty() && key != only)
            continue;
        QJsonObject c = collection(key, 0, {});
        // The home shows the first few of each section.
        QJsonArray firstFew;
        const QJsonArray all = c.value("pages").toArray();
        for (int i = 0; i < all.size() && i < (key == u"favorites" ? 6 : 8); ++i)
            firstFew.append(all[i]);
        c.insert("pages", firstFew);
        // The cursor points past the 25 pages collected, but the home shows 6 or 8 of them.
        // Following it would skip the pages in between.
        c.remove("next_cursor");
        // A scripted status replaces "ready" and empties the section, leaving the other sections
        // as they are.
        if (const auto status = sectionStatus.constFind(key); status != sectionStatus.cend()) {
            c.insert("status", *status);
            c.insert("notice", QStringLiteral("This collection couldn’t be read just now."));
            c.insert("pages", QJsonArray{});
        }
        sections.insert(key, c);
    }
    return Response::json(QJsonObject{{"status", "ready"}, {"sections", sections}});
}

Response NotionModule::pages(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("notion"));
    if (gate.refusal)
        return *gate.refusal;
    const QString section = request.query.queryItemValue(QStringLiteral("collection"), QUrl::FullyDecoded);
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    if (!section.isEmpty() && !notionSectionKeys.contains(section))
        return Response::error(404, QStringLiteral("No such collection"));
    const QString sent = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    int offset = 0;
    if (!sent.isEmpty()) {
        bool ok = false;
        // Without the prefix, ok stays false and the cursor is refused. "pages~50" gives offset
        // 50, and "pages~-25" parses but fails the range test.
        offset = sent.startsWith(u"pages~") ? sent.mid(6).toInt(&ok) : -1;
        if (!ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown cursor"));
    }
    // The query counts only when no collection is named; inside a collection it is ignored.
    QJsonObject answer = collection(section, offset, section.isEmpty() ? query : QString());
    // Unlike on the home, the pages stay in the answer beside the scripted status and notice.
    if (const auto status = sectionStatus.constFind(section); !section.isEmpty() && status != sectionStatus.cend()) {
        answer.insert("status", *status);
        answer.insert("notice", QStringLiteral("This collection couldn’t be read just now."));
    }
    // Hands back the cursor just received, even on the last page, so a client that follows it
    // blindly never gets further. The first request has no cursor and is unaffected.
    if (repeatCursor && !sent.isEmpty())
        answer.insert("next_cursor", sent);
    return Response::json(answer);
}

Response NotionModule::one(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("notion"));
    if (gate.refusal)
        return *gate.refusal;
    const int index = pageIndexOf(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return Response::error(404, QStringLiteral("Page not found"));
    QJsonObject p = page(index);
    // The exchange clears the script, so it changes one answer. It comes after the 404 above, so a
    // request for an unknown page doesn't use it up.
    if (nextPageAnswersAs)
        p.insert("id", *std::exchange(nextPageAnswersAs, std::nullopt));
    const QString title = p.value("title").toString();
    // Block ids come from the real index ("b12-3"), even when the page answers under another id.
    const auto block = [index](int n, const char* type, const QString& text) {
        return QJsonObject{{"id", QStringLiteral("b%1-%2").arg(index).arg(n)}, {"type", type}, {"text", text}};
    };
    QJsonArray blocks{block(0, "heading", QStringLiteral("About %1").arg(title)),
                      block(1, "paragraph",
                            QStringLiteral("This page collects what the team knows. **Not bold**, <b>not markup</b>.")),
                      block(2, "bullet", QStringLiteral("First point")),
                      block(3, "bullet", QStringLiteral("Second point")),
                      block(4, "quote", QStringLiteral("Make it work, then make it good."))};
    QJsonObject done = block(5, "todo", QStringLiteral("Write the summary"));
    done.insert("checked", true);
    QJsonObject open = block(6, "todo", QStringLiteral("Share with the team"));
    open.insert("checked", false);
    blocks << done << open << block(7, "todo", QStringLiteral("Ask for review"))
           << block(8, "toggle", QStringLiteral("Hidden details"))
           << block(9, "Heading", QStringLiteral("Capital heading")) << block(10, "divider", QString());
    // Index 11, 61, 111 and so on have no blocks. Index 61 also gets the notice below, since 61 %
    // 4 is 1; index 11 doesn't.
    QJsonObject content{{"page", p}, {"blocks", index % 50 == 11 ? QJsonArray{} : blocks}};
    if (index % 4 == 1)
        content.insert("notice", QStringLiteral("Some blocks of this page aren’t shown in this preview."));
    return Response::json(content);
}

} // namespace tessary::standin
