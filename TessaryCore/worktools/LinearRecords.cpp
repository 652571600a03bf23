#include "TessaryCore/worktools/LinearRecords.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/base/TextTrim.h"

#include <QSet>

namespace tessary {

namespace {

QuibbHandoff linearHandoff(const QString& id, const char* kind, const char* question, QString title)
{
    return {.question = QString::fromLatin1(question),
            .title = std::move(title),
            .source = QuibbSourceReference{
                .source = QuibbSourceReference::Source::linear, .id = id, .kind = QString::fromLatin1(kind)}};
}

} // namespace

QString LinearNameCodec::decode(const QJsonValue& value, const json::Path& path)
{
    QString text = json::Codec<QString>::decode(value, path);
    // Per thread, as pages decode off the window's thread. Names repeat, so the table stays small;
    // a page of names that do not is cut off where the table is full.
    constexpr qsizetype most = 512;
    thread_local QSet<QString> names;
    if (const auto found = names.constFind(text); found != names.constEnd())
        return *found;
    if (names.size() < most)
        names.insert(text);
    return text;
}

QuibbHandoff NativeLinearProject::handoff() const
{
    return linearHandoff(id, "project", "Help me plan this Linear project.", name);
}

QuibbHandoff NativeLinearIssue::handoff() const
{
    return linearHandoff(id, "issue", "Help me plan this Linear issue.",
                         identifier + QStringLiteral(" \u00B7 ") + title);
}

bool NativeLinearIssue::matches(QStringView query) const
{
    const QStringView trimmed = trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty())
        return false;
    const QString text = identifier + u' ' + title + u' ' + (assignee ? assignee->name : QString()) + u' '
                         + (project ? project->name : QString());
    return containsIgnoringCase(text, trimmed);
}

} // namespace tessary
