#include "Tessary/ui/miniapp/MiniAppMarkdown.h"

#include "Tessary/ui/miniapp/MiniAppCmark.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tessary::MiniAppMarkdown {

namespace {

void breakRuns(cmark_node* text, int maxRun)
{
    const char* literal = cmark_node_get_literal(text);
    if (!literal || std::strlen(literal) < size_t(maxRun))
        return;
    const QString original = QString::fromUtf8(literal);
    QString broken;
    broken.reserve(original.size() + original.size() / maxRun + 1);
    int run = 0;
    for (const QChar c : original) {
        broken += c;
        if (c.isSpace())
            run = 0;
        else if (++run >= maxRun && !c.isHighSurrogate()) {
            broken += QChar(0x200B);
            run = 0;
        }
    }
    if (broken.size() != original.size())
        cmark_node_set_literal(text, broken.toUtf8().constData());
}

void removeRawHTML(cmark_node* document, int maxRun)
{
    // HTML nodes are leaves: gather them first, then cut them out, so the walk never sees a freed node.
    std::vector<cmark_node*> html;
    {
        cmark::Iter iter(cmark_iter_new(document));
        cmark_event_type event;
        while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
            cmark_node* node = cmark_iter_get_node(iter.get());
            const cmark_node_type type = cmark_node_get_type(node);
            if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE))
                html.push_back(node);
            else if (maxRun > 0 && type == CMARK_NODE_TEXT)
                breakRuns(node, maxRun);
        }
    }
    for (cmark_node* node : html) {
        cmark_node_unlink(node);
        cmark_node_free(node);
    }
}

} // namespace

std::optional<QString> sanitize(const QString& text, int maxRun)
{
    const cmark::Parser parser = cmark::parser({"table", "strikethrough", "autolink", "tagfilter", "tasklist"});
    if (!parser)
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    cmark_parser_feed(parser.get(), bytes.constData(), size_t(bytes.size()));
    const cmark::Node document(cmark_parser_finish(parser.get()));
    if (!document)
        return std::nullopt;
    removeRawHTML(document.get(), maxRun);
    char* rendered = cmark_render_commonmark(document.get(), CMARK_OPT_DEFAULT, 0);
    if (!rendered)
        return std::nullopt;
    QString result = QString::fromUtf8(rendered);
    cmark_get_default_mem_allocator()->free(rendered);
    return result;
}

} // namespace tessary::MiniAppMarkdown
