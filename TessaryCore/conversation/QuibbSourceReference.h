/*
 * Describes what a hand-off points at as one flat record: the source names the service, and
 * optional fields carry the details that service needs. The field list pairs members with
 * snake-case JSON keys, while the specialisations at the end supply the JSON forms of the source
 * and the number. QuibbHandoff reads the record to choose labels, and often the mere presence of a
 * field changes the wording.
 */
#pragma once

#include "TessaryCore/connectors/ScheduledTiming.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tessary {

// One item, or one view, in a service the user has connected. The builder of a
// reference decides which fields are set; the record validates nothing.
struct QuibbSourceReference {
    // A new value also needs an entry in the EnumStrings table below and a look at the switches in
    // QuibbHandoff, where a missing case yields an empty kind label and the wire text as connector
    // ID.
    enum class Source {
        scheduled,
        gmail,
        calendar,
        drive,
        docs,
        sheets,
        slides,
        tasks,
        outlook,
        granola,
        github,
        linear,
        monday,
        notion,
        todoist,
        natural,
        email,
        sms,
        money,
        googleContacts,
        savedContacts,
        phoneContacts,
        quibbCalendar,
        phoneRecipient,
        healthRecord,
        healthSummaries,
    };

    // An item number (a pull request's or issue's) or a phone number.
    struct Number {
        // The alternative held is the only mark of which sort of number this is; a
        // value-initialised Number is item 0.
        std::variant<qint64, QString> value;

        static Number item(qint64 number) { return {number}; }
        // Taken by value and moved in, so a temporary string is not copied again.
        static Number phone(QString number) { return {std::move(number)}; }

        bool isItem() const { return std::holds_alternative<qint64>(value); }
        // Plain decimal digits for an item, the text unchanged for a phone number.
        QString display() const;

        // Variants compare the alternative before the value, so item 12 and phone "12" are
        // different.
        bool operator==(const Number&) const = default;
    };

    // A default-constructed reference therefore already names a source; set it explicitly for any
    // other service.
    Source source = Source::scheduled;
    // For `natural`, its presence turns the label from wallet and recent payments into a single
    // transaction.
    std::optional<QString> id{};
    std::optional<QString> calendarID{};
    // Present when one event is meant; without it both calendar sources are labelled as a whole
    // calendar.
    std::optional<QString> eventID{};
    std::optional<QString> listID{};
    // For sheets this is the visible label, and the chip's subtitle as well.
    std::optional<QString> range{};
    // Tells a selected slide from the whole presentation.
    std::optional<QString> pageID{};
    // Compared only for `linear`, where "project" is the special value.
    std::optional<QString> kind{};
    // Shown only together with `repo`, as "owner/repo".
    std::optional<QString> owner{};
    std::optional<QString> repo{};
    // An item number in the GitHub label, and the number to show for a phone recipient.
    std::optional<Number> number{};
    std::optional<QString> boardID{};
    // The other party of a text message; when absent, the chip uses the hand-off's title.
    std::optional<QString> peer{};
    std::optional<QString> accountID{};
    // Start and end are plain text: QuibbHandoff shows them as given, without parsing them or
    // checking their order.
    std::optional<QString> start{};
    std::optional<QString> end{};
    std::optional<QString> origin{};
    std::optional<QString> recordID{};
    std::optional<std::vector<QString>> metrics{};
    // Becomes the last part of the scope line, and is left out when empty.
    std::optional<QString> grouping{};
    // Its presence changes the scheduled label from "Schedule" to "Timing".
    std::optional<ScheduledTiming> timing{};

    // Compares field by field, and an absent text is not equal to an empty one.
    bool operator==(const QuibbSourceReference&) const = default;

    // JSON covers just the members listed here, so a new member must be added or it is lost when
    // the record is encoded.
    static constexpr auto jsonFields()
    {
        using S = QuibbSourceReference;
        return std::tuple{
            json::field("source", &S::source),
            json::field("id", &S::id),
            json::field("calendar_id", &S::calendarID),
            json::field("event_id", &S::eventID),
            json::field("list_id", &S::listID),
            json::field("range", &S::range),
            json::field("page_id", &S::pageID),
            json::field("kind", &S::kind),
            json::field("owner", &S::owner),
            json::field("repo", &S::repo),
            json::field("number", &S::number),
            json::field("board_id", &S::boardID),
            json::field("peer", &S::peer),
            json::field("account_id", &S::accountID),
            json::field("start", &S::start),
            json::field("end", &S::end),
            json::field("origin", &S::origin),
            json::field("record_id", &S::recordID),
            json::field("metrics", &S::metrics),
            json::field("grouping", &S::grouping),
            json::field("timing", &S::timing),
        };
    }
};

// The wire text of a source and back; an unknown text (any other letter case included) has no case.
QString sourceWireText(QuibbSourceReference::Source source);
std::optional<QuibbSourceReference::Source> sourceFromWireText(QStringView text);

namespace json {

// These texts are a wire format, so changing one stops older JSON from decoding. The contact,
// Quibb calendar, phone and health sources use snake case; the others match their enumerator's
// name.
template <>
struct EnumStrings<QuibbSourceReference::Source> {
    using E = QuibbSourceReference::Source;
    static constexpr std::array values{
        std::pair{E::scheduled, "scheduled"},
        std::pair{E::gmail, "gmail"},
        std::pair{E::calendar, "calendar"},
        std::pair{E::drive, "drive"},
        std::pair{E::docs, "docs"},
        std::pair{E::sheets, "sheets"},
        std::pair{E::slides, "slides"},
        std::pair{E::tasks, "tasks"},
        std::pair{E::outlook, "outlook"},
        std::pair{E::granola, "granola"},
        std::pair{E::github, "github"},
        std::pair{E::linear, "linear"},
        std::pair{E::monday, "monday"},
        std::pair{E::notion, "notion"},
        std::pair{E::todoist, "todoist"},
        std::pair{E::natural, "natural"},
        std::pair{E::email, "email"},
        std::pair{E::sms, "sms"},
        std::pair{E::money, "money"},
        std::pair{E::googleContacts, "google_contacts"},
        std::pair{E::savedContacts, "saved_contacts"},
        std::pair{E::phoneContacts, "phone_contacts"},
        std::pair{E::quibbCalendar, "quibb_calendar"},
        std::pair{E::phoneRecipient, "phone_recipient"},
        std::pair{E::healthRecord, "health_record"},
        std::pair{E::healthSummaries, "health_summaries"},
    };
};

// An integer is an item number; a string is a phone number (digits included); anything else fails.
template <>
struct Codec<QuibbSourceReference::Number> {
    static QuibbSourceReference::Number decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QuibbSourceReference::Number& v);
};

} // namespace json

} // namespace tessary
