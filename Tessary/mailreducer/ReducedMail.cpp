/*
 * Packs a reduced mail into bytes, unpacks it again, and separately draws plain text out of
 * markup. `write` puts each length ahead of the bytes it covers, so `read` can walk the buffer
 * with one offset and needs no escaping. `read` hands back a mail only when every check has held
 * and the offset stands at the last byte's end. `textOf` shares no state with them and scans
 * forward once.
 */
#include "Tessary/mailreducer/ReducedMail.h"

namespace tessary {

QByteArray ReducedMail::write() const
{
    const QByteArray markup = html.toUtf8();
    // The size counts UTF-8 bytes, not characters: `<p>é</p>` has 8 characters but gives "reduced
    // 0 0 9".
    QByteArray out = "reduced " + QByteArray::number(cut ? 1 : 0) + ' ' + QByteArray::number(qsizetype(pictures.size()))
                     + ' ' + QByteArray::number(markup.size()) + '\n' + markup;
    for (const QByteArray& picture : pictures)
        out += "picture " + QByteArray::number(picture.size()) + '\n' + picture;
    return out;
}

std::optional<ReducedMail> ReducedMail::read(const QByteArray& bytes, qsizetype maxBytes)
{
    if (bytes.size() > maxBytes)
        return std::nullopt;
    qsizetype at = 0;
    // One line of words, read up to its line feed.
    const auto line = [&]() -> std::optional<QList<QByteArray>> {
        const qsizetype end = bytes.indexOf('\n', at);
        // The longest head line, with two 19-digit counts, takes 10 + 19 + 1 + 19 = 49 bytes, so
        // 64 admits whatever `write` produces.
        if (end < 0 || end - at > 64)
            return std::nullopt;
        const QList<QByteArray> words = bytes.mid(at, end - at).split(' ');
        at = end + 1;
        return words;
    };
    const auto count = [](const QByteArray& word) -> std::optional<qsizetype> {
        bool ok = false;
        const qsizetype n = word.toLongLong(&ok);
        // Turning the number back into text admits one spelling per value: "7" passes, "07" and
        // "+7" do not.
        return ok && n >= 0 && QByteArray::number(n) == word ? std::optional<qsizetype>(n) : std::nullopt;
    };
    const auto head = line();
    if (!head || head->size() != 4 || head->at(0) != "reduced" || (head->at(1) != "0" && head->at(1) != "1"))
        return std::nullopt;
    const auto pictures = count(head->at(2));
    const auto markup = count(head->at(3));
    // Sizes are compared with the bytes left, not added to `at`, so a huge count cannot overflow.
    if (!pictures || !markup || *markup > bytes.size() - at || *pictures > bytes.size())
        return std::nullopt;
    ReducedMail mail;
    mail.cut = head->at(1) == "1";
    mail.html = QString::fromUtf8(bytes.constData() + at, *markup);
    at += *markup;
    for (qsizetype i = 0; i < *pictures; ++i) {
        const auto picture = line();
        if (!picture || picture->size() != 2 || picture->at(0) != "picture")
            return std::nullopt;
        const auto size = count(picture->at(1));
        if (!size || *size > bytes.size() - at)
            return std::nullopt;
        mail.pictures.push_back(bytes.mid(at, *size));
        at += *size;
    }
    // Bytes after the last picture make the whole input invalid.
    if (at != bytes.size())
        return std::nullopt;
    return mail;
}

namespace MailReduction {

QString textOf(QStringView html)
{
    QString out;
    out.reserve(html.size() / 2);
    const qsizetype n = html.size();
    qsizetype i = 0;
    const auto skipPast = [&](QStringView end) {
        const qsizetype found = html.indexOf(end, i, Qt::CaseInsensitive);
        // Without an end marker the rest of the input is dropped, so a failed search never runs
        // again over the same text.
        i = found < 0 ? n : found + end.size();
    };
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            if (html.mid(i, 4) == u"<!--") {
                i += 4;
                skipPast(u"-->");
                continue;
            }
            const QStringView rest = html.mid(i + 1, 7);
            const bool script = rest.startsWith(u"script", Qt::CaseInsensitive);
            const bool style = rest.startsWith(u"style", Qt::CaseInsensitive);
            // These match prefixes, so `<pre>` breaks a line as `<p>` does. Neighbouring breaks
            // merge: `a<br><p>b` gives "a", one line feed, "b".
            const bool block =
                rest.startsWith(u"p", Qt::CaseInsensitive) || rest.startsWith(u"br", Qt::CaseInsensitive)
                || rest.startsWith(u"div", Qt::CaseInsensitive) || rest.startsWith(u"tr", Qt::CaseInsensitive)
                || rest.startsWith(u"/p", Qt::CaseInsensitive) || rest.startsWith(u"li", Qt::CaseInsensitive);
            skipPast(u">");
            if (script)
                skipPast(u"</script>");
            else if (style)
                skipPast(u"</style>");
            else if (block && !out.endsWith(u'\n'))
                out += u'\n';
            continue;
        }
        if (c == u'&') {
            static const std::pair<const char16_t*, QChar> references[] = {
                {u"&amp;", u'&'},  {u"&lt;", u'<'},    {u"&gt;", u'>'},         {u"&quot;", u'"'},
                {u"&#39;", u'\''}, {u"&apos;", u'\''}, {u"&nbsp;", QChar(0xA0)}};
            bool read = false;
            for (const auto& [reference, character] : references) {
                const QStringView name(reference);
                if (html.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    out += character;
                    // Stepping over the whole reference keeps its result from being read again:
                    // `&amp;lt;` becomes the text `&lt;`.
                    i += name.size();
                    read = true;
                    break;
                }
            }
            // An unlisted reference falls through, and its ampersand is kept as written.
            if (read)
                continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace MailReduction

} // namespace tessary
