#pragma once

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <memory>

namespace tessary::cmark {

struct ParserFree {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeFree {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterFree {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};
using Parser = std::unique_ptr<cmark_parser, ParserFree>;
using Node = std::unique_ptr<cmark_node, NodeFree>;
using Iter = std::unique_ptr<cmark_iter, IterFree>;

// A parser with the default options and the named extensions that exist attached; null when none can be made.
inline Parser parser(std::initializer_list<const char*> extensions)
{
    cmark_gfm_core_extensions_ensure_registered();
    Parser made(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (made)
        for (const char* name : extensions)
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(made.get(), extension);
    return made;
}

// The document of `text` read by a parser with the named extensions; null when none results.
inline Node parse(const QString& text, std::initializer_list<const char*> extensions)
{
    const Parser made = parser(extensions);
    if (!made)
        return nullptr;
    const QByteArray bytes = text.toUtf8();
    cmark_parser_feed(made.get(), bytes.constData(), size_t(bytes.size()));
    return Node(cmark_parser_finish(made.get()));
}

} // namespace tessary::cmark
