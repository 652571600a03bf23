/*
 * Derives the texts that describe a hand-off from its source, file and title. The chip is built by
 * display, which takes its subtitle from scope unless a case supplies its own; scope in turn joins
 * the connector's name, a detail, the dates and the grouping. The connector ID both finds that
 * name and travels with the chip. Nothing is cached, so a changed field shows in the next call.
 */
#include "TessaryCore/conversation/QuibbHandoff.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QStringList>

namespace tessary {

namespace {

using Source = QuibbSourceReference::Source;

// A middle dot with a space on each side.
const QString kDot = QStringLiteral(" \u00B7 ");

// Joins the present, non-empty parts with `separator`.
QString joinParts(std::initializer_list<std::optional<QString>> parts, const QString& separator)
{
    QStringList kept;
    for (const auto& part : parts)
        if (part && !part->isEmpty())
            kept.append(*part);
    return kept.join(separator);
}

// Names the sort of item when the hand-off brings no scope detail. For several sources the label
// depends on which optional fields are set, so filling or dropping a field changes the visible
// text.
QString kindLabel(const QuibbSourceReference& s)
{
    switch (s.source) {
    case Source::scheduled: return s.timing ? QStringLiteral("Timing") : QStringLiteral("Schedule");
    case Source::gmail:
    case Source::sms: return QStringLiteral("Conversation");
    case Source::calendar: return s.eventID ? QStringLiteral("Selected event") : QStringLiteral("Selected calendar");
    case Source::drive: return QStringLiteral("Selected file");
    case Source::docs: return QStringLiteral("Document");
    case Source::sheets: return s.range.value_or(QStringLiteral("Spreadsheet"));
    case Source::slides: return s.pageID ? QStringLiteral("Selected slide") : QStringLiteral("Presentation");
    case Source::tasks:
    case Source::todoist: return QStringLiteral("Task");
    case Source::outlook: return QStringLiteral("Selected item");
    case Source::granola: return QStringLiteral("Meeting notes");
    case Source::github: {
        std::optional<QString> repository;
        // Owner and repository count only as a pair. With owner "a", repo "b" and number 12 the
        // label is "a/b · #12"; with the number alone it is "#12"; with none it is empty, and
        // scope leaves it out.
        if (s.owner && s.repo)
            repository = *s.owner + u'/' + *s.repo;
        std::optional<QString> number;
        if (s.number)
            number = u'#' + s.number->display();
        return joinParts({repository, number}, kDot);
    }
    // An absent or different kind reads as an issue.
    case Source::linear: return s.kind == u"project" ? QStringLiteral("Project") : QStringLiteral("Issue");
    case Source::monday: return QStringLiteral("Board item");
    case Source::notion: return QStringLiteral("Page");
    case Source::natural: return s.id ? QStringLiteral("Transaction") : QStringLiteral("Wallet and recent payments");
    case Source::email: return QStringLiteral("Email conversation");
    case Source::money: return QStringLiteral("Transaction");
    case Source::googleContacts:
    case Source::savedContacts:
    case Source::phoneContacts: return QStringLiteral("Selected contact");
    case Source::quibbCalendar: return s.eventID ? QStringLiteral("Selected event") : QStringLiteral("Calendar");
    case Source::phoneRecipient: return QStringLiteral("Call recipient");
    case Source::healthRecord: return QStringLiteral("Selected record");
    case Source::healthSummaries: return QStringLiteral("Summaries");
    }
    return {};
}

bool isControl(char32_t scalar)
{
    // Control covers tabs and line breaks; Format covers invisible marks such as text-direction
    // marks.
    const auto category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

QString QuibbHandoff::connectorID() const
{
    // This also covers a bare question that has no file.
    if (!source)
        return QStringLiteral("files");
    switch (source->source) {
    case Source::googleContacts: return QStringLiteral("google-contacts");
    case Source::savedContacts: return QStringLiteral("contacts");
    case Source::phoneContacts: return QStringLiteral("iphone-contacts");
    case Source::quibbCalendar: return QStringLiteral("quibb-calendar");
    case Source::phoneRecipient: return QStringLiteral("calls");
    case Source::healthRecord:
    case Source::healthSummaries: return QStringLiteral("health");
    // For the remaining sources the wire text doubles as the connector ID, so changing a wire text
    // changes the ID too. The cases above exist because their IDs differ from it, as
    // "google-contacts" does from "google_contacts". A new source lands here without a compiler
    // warning.
    default: return sourceWireText(source->source);
    }
}

QString QuibbHandoff::scope() const
{
    if (!source)
        return file ? QStringLiteral("Files \u00B7 Selected file") : QStringLiteral("Question");
    const auto connector = NativeConnector::find(connectorID());
    // An ID with no registered connector still gets a neutral name.
    const QString name = connector ? connector->name : QStringLiteral("Context");
    // A present scope detail takes the label's place even when empty.
    const QString detail = scopeDetail ? *scopeDetail : kindLabel(*source);
    // Both dates join when present, even empty ones; empty entries go only when the list is built.
    QStringList dates;
    // Start "Mon" and end "Tue" give "Mon – Tue"; an end alone gives "Tue" without a dash.
    if (source->start)
        dates.append(*source->start);
    if (source->end)
        dates.append(*source->end);
    const QString range = dates.join(QStringLiteral(" \u2013 "));
    return joinParts({name, detail, range, source->grouping}, kDot);
}

ConversationSelectedContext QuibbHandoff::display() const
{
    // Calls and text messages name the other party in the title and carry no subtitle.
    if (source && source->source == Source::phoneRecipient) {
        const QString who = source->number ? source->number->display() : title;
        return {QStringLiteral("calls"), QStringLiteral("Call ") + who, std::nullopt};
    }
    if (source && source->source == Source::sms)
        return {QStringLiteral("sms"), QStringLiteral("SMS \u00B7 ") + source->peer.value_or(title), std::nullopt};
    // A selected cell range replaces the whole scope line as the subtitle, so "A1:C5" appears
    // without the connector's name.
    const bool sheetRange = source && source->source == Source::sheets && source->range;
    const QString subtitle = sheetRange ? *source->range : scope();
    return {connectorID(), label(title, 200), label(subtitle, 240)};
}

ConversationContextDisplay QuibbHandoff::contextDisplay() const
{
    // Taken from the chip itself, so the turn carries the same title and subtitle that the
    // composer shows.
    const ConversationSelectedContext chip = display();
    return {chip.title, chip.subtitle};
}

bool QuibbHandoff::isPerson() const
{
    if (!source)
        return false;
    return source->source == Source::googleContacts || source->source == Source::savedContacts
           || source->source == Source::phoneContacts;
}

QString QuibbHandoff::label(QStringView text, qsizetype limit)
{
    // Working in whole scalars makes an emoji outside the basic plane one entry rather than two
    // UTF-16 units, so no step here can split a surrogate pair.
    QList<uint> scalars = text.toUcs4();
    // Replacement must precede trimming: a control character at either end becomes a space and is
    // then trimmed, while one inside stays as a space. A tab, "Hi", a line break and "you" become
    // "Hi you".
    for (uint& scalar : scalars)
        if (isControl(scalar))
            scalar = u' ';
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    // For text of white space only, `begin` reaches `end`, the second loop does not run, and the
    // result is empty.
    while (begin < end && isWhitespaceOrNewline(scalars[begin]))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(scalars[end - 1]))
        --end;
    const QString trimmed =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData() + begin), end - begin);
    // The cut comes after trimming, so leading white space does not use up the limit.
    return leftScalars(trimmed, limit);
}

} // namespace tessary
