#pragma once

#include <QString>
#include <QStringView>

namespace tessary::standin {

// What a contact is searched by: its fields one after another, each case folded as a case-insensitive
// match folds and followed by the separator. Control characters are left out of the fields and of every
// query alike, so that the separator is only ever the text's structure: a query found in the text is
// found in one field, and no request has to read the contacts themselves again.
inline constexpr QChar contactSearchSeparator = QChar(0x1f);

inline bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// `text` without its control characters.
inline QString withoutControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isControl(c.unicode()))
            out += c;
    return out;
}

// Appends one field to a search text.
inline void appendSearchField(QString& search, QStringView field)
{
    search += withoutControls(field).toCaseFolded();
    search += contactSearchSeparator;
}

// What a query is looked for as in a search text.
inline QString searchNeedle(QStringView query)
{
    return withoutControls(query).toCaseFolded();
}

} // namespace tessary::standin
