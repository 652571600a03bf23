#pragma once

#include "TessaryCore/calls/NativeCallRow.h"
#include "TessaryCore/calls/SavedPhoneCall.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace tessary {

// What one row of the calls history reads.
struct NativeCallRowText {
    QString heading; // a voice conversation's preview, else the display title
    QString subtitle; // kind · status · duration, those that apply
    QString initials; // of a phone row's person badge; may be empty
    bool missed = false; // the heading is drawn in red
    bool voice = false; // the avatar is the assistant's colour blob

    bool operator==(const NativeCallRowText&) const = default;

    // `call` is the loaded phone call of the row, `contactName` the contact matched to its number.
    static NativeCallRowText make(const NativeCallRow& row, const SavedPhoneCall* call,
                                  const std::optional<QString>& contactName, const QString& assistant);
    // The number a phone call is looked up by: the caller of an inbound call, else the dialled number.
    static std::optional<QString> number(const SavedPhoneCall& call);
    // The contact's name when matched, else the row's title in US phone form.
    static QString displayTitle(const NativeCallRow& row, const std::optional<QString>& contactName);
    // The first characters of the first two words, for a title that is not letters alone.
    static QString initialsOf(const QString& title);
    // The row's time of day, as the locale writes hours and minutes.
    static QString time(const QDateTime& date, const QTimeZone& zone, const QLocale& locale = QLocale());
};

} // namespace tessary
