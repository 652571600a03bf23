#pragma once

#include "TessaryCore/conversation/ConversationContextDisplay.h"
#include "TessaryCore/conversation/ConversationSelectedContext.h"
#include "TessaryCore/conversation/QuibbFileReference.h"
#include "TessaryCore/conversation/QuibbSourceReference.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

// An item of a connected service handed from a feature screen into the chat.
// Its JSON keys are the camel-case field names.
struct QuibbHandoff {
    // How the composer takes the hand-off in.
    enum class Behavior { holdQuestion, attachToDraft, explicitAttach };

    QUuid id = QUuid::createUuid();
    QString question;
    QString title;
    std::optional<QuibbSourceReference> source{};
    std::optional<QuibbFileReference> file{};
    Behavior behavior = Behavior::holdQuestion;
    std::optional<QString> scopeDetail{};

    bool operator==(const QuibbHandoff&) const = default;

    // The connector the hand-off belongs to ("files" without a source).
    QString connectorID() const;
    // One line describing what is handed over, e.g. "Email · Email conversation".
    QString scope() const;
    // The chip shown in the composer and on the sent message.
    ConversationSelectedContext display() const;
    // Title and subtitle of the chip, as sent with the turn.
    ConversationContextDisplay contextDisplay() const;

    bool hasReference() const { return source.has_value() || file.has_value(); }
    bool requiresDictationReview() const { return source && source->source == QuibbSourceReference::Source::sheets; }
    bool isPerson() const;

    // Control and format characters become spaces, outer white space is trimmed,
    // and at most `limit` scalars are kept (nothing appended where it is cut).
    static QString label(QStringView text, qsizetype limit);

    TESSARY_JSON_FIELDS(QuibbHandoff, id, question, title, source, file, behavior, scopeDetail)
};

namespace json {

template <>
struct EnumStrings<QuibbHandoff::Behavior> {
    TESSARY_ENUM_STRINGS(QuibbHandoff::Behavior, holdQuestion, attachToDraft, explicitAttach)
};

} // namespace json

} // namespace tessary
