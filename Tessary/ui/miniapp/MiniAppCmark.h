#pragma once

#include "Tessary/ui/miniapp/CmarkLibrary.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <memory>

namespace tessary::cmark {

// Handles exist only once the library is loaded, and go back to it.
struct ParserFree {
    void operator()(cmark_parser* parser) const { Library::get()->parser_free(parser); }
};
struct NodeFree {
    void operator()(cmark_node* node) const { Library::get()->node_free(node); }
};
struct IterFree {
    void operator()(cmark_iter* iter) const { Library::get()->iter_free(iter); }
};
using Parser = std::unique_ptr<cmark_parser, ParserFree>;
using Node = std::unique_ptr<cmark_node, NodeFree>;
using Iter = std::unique_ptr<cmark_iter, IterFree>;

// A parser with the default options and the named extensions that exist attached; null when none
// can be made (the library among them).
inline Parser parser(std::initializer_list<const char*> extensions)
{
    const Library* cm = Library::get();
    if (!cm)
        return nullptr;
    cm->gfm_core_extensions_ensure_registered();
    Parser made(cm->parser_new(CMARK_OPT_DEFAULT));
    if (made)
        for (const char* name : extensions)
            if (cmark_syntax_extension* extension = cm->find_syntax_extension(name))
                cm->parser_attach_syntax_extension(made.get(), extension);
    return made;
}

// The document of `text` read by a parser with the named extensions; null when none results.
// Once there is one, Library::get() is the library it came from.
inline Node parse(const QString& text, std::initializer_list<const char*> extensions)
{
    const Parser made = parser(extensions);
    if (!made)
        return nullptr;
    const QByteArray bytes = text.toUtf8();
    const Library& cm = *Library::get();
    cm.parser_feed(made.get(), bytes.constData(), size_t(bytes.size()));
    return Node(cm.parser_finish(made.get()));
}

} // namespace tessary::cmark
