/*
 * Models GitHub pull requests, issues and repositories as references that can be validated, linked
 * and handed over, and as list items that can be named, given a status and searched. An item
 * becomes a reference through reference(), which returns only one that satisfies valid(); url()
 * and handoff() check again because a reference can also be filled in directly. The raw kind names
 * serve both the lookup from text and the handoff.
 */
#include "TessaryCore/worktools/GitHubRecords.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <QVarLengthArray>

namespace tessary {

namespace {

// Accepts 1 to 100 characters, each an ASCII letter, an ASCII digit or one of `extra`. The ranges
// are spelled out because QChar's own letter test also admits non-ASCII letters, and url() relies
// on names that need no escaping.
bool allowedName(QStringView text, QStringView extra)
{
    if (text.isEmpty() || text.size() > 100)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!alnum && !extra.contains(c))
            return false;
    }
    return true;
}

bool isTrue(const std::optional<bool>& flag)
{
    return flag.value_or(false);
}

} // namespace

QString GitHubKinds::rawValue(NativeGitHubKind kind)
{
    switch (kind) {
    case NativeGitHubKind::pulls: return QStringLiteral("pulls");
    case NativeGitHubKind::issues: return QStringLiteral("issues");
    case NativeGitHubKind::repositories: return QStringLiteral("repositories");
    }
    return QString();
}

QString GitHubKinds::title(NativeGitHubKind kind)
{
    switch (kind) {
    case NativeGitHubKind::pulls: return QStringLiteral("Pull requests");
    case NativeGitHubKind::issues: return QStringLiteral("Issues");
    case NativeGitHubKind::repositories: return QStringLiteral("Repositories");
    }
    return QString();
}

QString GitHubKinds::symbol(NativeGitHubKind kind)
{
    switch (kind) {
    case NativeGitHubKind::pulls: return QStringLiteral("arrow.triangle.pull");
    case NativeGitHubKind::issues: return QStringLiteral("circle.circle");
    case NativeGitHubKind::repositories: return QStringLiteral("book.closed");
    }
    return QString();
}

std::optional<NativeGitHubKind> GitHubKinds::fromRawValue(QStringView raw)
{
    // Searching through rawValue keeps both directions in step. The comparison is case-sensitive,
    // so "Pulls" finds nothing.
    for (const NativeGitHubKind kind : allCases)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

bool NativeGitHubReference::valid() const
{
    // "." and ".." pass the character test but have a special meaning as path segments, so they
    // are refused by name.
    if (!allowedName(owner, u"-") || !allowedName(repo, u"_.-") || repo == u"." || repo == u"..")
        return false;
    // A repository must carry no number, while a pull request or issue needs one above zero.
    if (kind == NativeGitHubKind::repositories)
        return !number;
    return number && *number > 0;
}

QString NativeGitHubReference::title() const
{
    QString text = owner + u'/' + repo;
    if (number)
        text += QStringLiteral(" #") + QString::number(*number);
    return text;
}

std::optional<QUrl> NativeGitHubReference::url() const
{
    if (!valid())
        return std::nullopt;
    // Owner and name hold only characters that need no escaping.
    QString path = u'/' + owner + u'/' + repo;
    // valid() has tied the number to the kind, so a number here means a pull request or an issue:
    // owner a, repo b and number 7 give /a/b/pull/7 or /a/b/issues/7.
    if (number)
        path += (kind == NativeGitHubKind::pulls ? QStringLiteral("/pull/") : QStringLiteral("/issues/"))
                + QString::number(*number);
    QUrl link;
    link.setScheme(QStringLiteral("https"));
    link.setHost(WorkToolHosts::current().github);
    link.setPath(path);
    return link;
}

std::optional<QuibbHandoff> NativeGitHubReference::handoff() const
{
    if (!valid())
        return std::nullopt;
    const char* noun = kind == NativeGitHubKind::pulls    ? "pull request"
                       : kind == NativeGitHubKind::issues ? "issue"
                                                          : "repository";
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::github;
    source.kind = GitHubKinds::rawValue(kind);
    source.owner = owner;
    source.repo = repo;
    if (number)
        source.number = QuibbSourceReference::Number::item(*number);
    return QuibbHandoff{.question = QStringLiteral("Help me with this GitHub %1.").arg(QLatin1StringView(noun)),
                        .title = title(),
                        .source = std::move(source)};
}

QString NativeGitHubItem::name() const
{
    if (title)
        return *title;
    if (full_name)
        return *full_name;
    return QStringLiteral("Untitled");
}

QString NativeGitHubItem::status() const
{
    // The order of these tests is the precedence: an item both merged and closed shows "Merged",
    // and a closed draft shows "Closed". The archived and visibility labels are reached only when
    // merged and draft are unset or false and the state is neither "closed" nor "open".
    if (isTrue(merged))
        return QStringLiteral("Merged");
    if (state == u"closed")
        return QStringLiteral("Closed");
    if (isTrue(draft))
        return QStringLiteral("Draft");
    if (state == u"open")
        return QStringLiteral("Open");
    if (isTrue(archived))
        return QStringLiteral("Archived");
    if (!isPrivate)
        return QStringLiteral("Repository");
    return *isPrivate ? QStringLiteral("Private") : QStringLiteral("Public");
}

std::optional<NativeGitHubReference> NativeGitHubItem::reference(NativeGitHubKind kind) const
{
    // A repository that is set wins over full_name, even when it is empty. The path must hold
    // exactly one slash: "a/b" splits in two, while "a/b/c" and an empty path give no reference.
    const QString path = repository ? *repository : full_name.value_or(QString());
    const QStringList pieces = path.split(u'/');
    if (pieces.size() != 2)
        return std::nullopt;
    // A number on a repository item is dropped, since valid() would refuse the reference with it.
    NativeGitHubReference ref{kind, pieces[0], pieces[1],
                              kind == NativeGitHubKind::repositories ? std::nullopt : number};
    if (!ref.valid())
        return std::nullopt;
    return ref;
}

namespace {

bool asciiOnly(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

// Looks for the trimmed query in the name, repository, author and labels, ignoring case; a blank
// query matches nothing. ASCII text is searched field by field when the query has no space and in
// a joined buffer when it has one. Anything else goes through containsIgnoringCase on a joined
// string.
bool NativeGitHubItem::matches(QStringView query) const
{
    const QStringView trimmed = trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty())
        return false;
    // Every keystroke searches the whole list, so plain ASCII fields are searched with no text
    // made for them on the heap: ASCII has nothing to fold but letter case, and no marks.
    if (asciiOnly(trimmed)) {
        // Mirrors name() without building a string. A change to its fallbacks must be made here
        // too, or the paths would search different text.
        const QStringView first = title       ? QStringView(*title)
                                  : full_name ? QStringView(*full_name)
                                              : QStringView(u"Untitled");
        bool ascii = asciiOnly(first) && (!repository || asciiOnly(*repository)) && (!author || asciiOnly(*author));
        if (labels)
            for (const QString& label : *labels)
                ascii = ascii && asciiOnly(label);
        if (ascii && !trimmed.contains(u' ')) {
            // No space: the query cannot span two fields (the joined text has a space between each).
            const auto found = [trimmed](QStringView field) { return field.contains(trimmed, Qt::CaseInsensitive); };
            if (found(first) || (repository && found(*repository)) || (author && found(*author)))
                return true;
            if (labels)
                for (const QString& label : *labels)
                    if (found(label))
                        return true;
            return false;
        }
        if (ascii) {
            // Up to 256 characters stay in the object itself; longer text moves to the heap.
            QVarLengthArray<QChar, 256> joined;
            const auto add = [&joined](QStringView field) {
                joined.append(u' ');
                joined.append(field.data(), field.size());
            };
            add(first);
            // A missing field still adds its space, as in the joined string further down, so both
            // forms have the same layout.
            add(repository ? QStringView(*repository) : QStringView());
            add(author ? QStringView(*author) : QStringView());
            if (labels)
                for (const QString& label : *labels)
                    add(label);
            // Skips the space that `add` put before the first field.
            return QStringView(joined.data() + 1, joined.size() - 1).contains(trimmed, Qt::CaseInsensitive);
        }
    }
    QString text = name() + u' ' + repository.value_or(QString()) + u' ' + author.value_or(QString());
    if (labels)
        for (const QString& label : *labels)
            text += u' ' + label;
    return containsIgnoringCase(text, trimmed);
}

} // namespace tessary
