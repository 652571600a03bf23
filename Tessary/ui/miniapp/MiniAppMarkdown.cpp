#include "Tessary/ui/miniapp/MiniAppMarkdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tessary::MiniAppMarkdown {

namespace {

struct ParserFree {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterFree {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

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
        std::unique_ptr<cmark_iter, IterFree> iter(cmark_iter_new(document));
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
    cmark_gfm_core_extensions_ensure_registered();
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (!parser)
        return std::nullopt;
    for (const char* name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"})
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    const QByteArray bytes = text.toUtf8();
    cmark_parser_feed(parser.get(), bytes.constData(), size_t(bytes.size()));
    std::unique_ptr<cmark_node, NodeFree> document(cmark_parser_finish(parser.get()));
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
