#pragma once

// The headers give the types; the functions come from the libraries, opened on first use.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <optional>

namespace tessary::cmark {

// cmark-gfm and its extensions, loaded when the first Markdown is read rather than at start: the
// first window shows none. Each member is the library function of the same name without "cmark_".
struct Library {
    decltype(&cmark_parser_new) parser_new = nullptr;
    decltype(&cmark_parser_free) parser_free = nullptr;
    decltype(&cmark_parser_feed) parser_feed = nullptr;
    decltype(&cmark_parser_finish) parser_finish = nullptr;
    decltype(&cmark_parser_attach_syntax_extension) parser_attach_syntax_extension = nullptr;
    decltype(&cmark_find_syntax_extension) find_syntax_extension = nullptr;
    decltype(&cmark_node_free) node_free = nullptr;
    decltype(&cmark_node_unlink) node_unlink = nullptr;
    decltype(&cmark_node_next) node_next = nullptr;
    decltype(&cmark_node_parent) node_parent = nullptr;
    decltype(&cmark_node_get_type) node_get_type = nullptr;
    decltype(&cmark_node_get_type_string) node_get_type_string = nullptr;
    decltype(&cmark_node_get_literal) node_get_literal = nullptr;
    decltype(&cmark_node_set_literal) node_set_literal = nullptr;
    decltype(&cmark_node_get_heading_level) node_get_heading_level = nullptr;
    decltype(&cmark_node_get_list_type) node_get_list_type = nullptr;
    decltype(&cmark_node_get_list_start) node_get_list_start = nullptr;
    decltype(&cmark_node_get_list_tight) node_get_list_tight = nullptr;
    decltype(&cmark_node_get_url) node_get_url = nullptr;
    decltype(&cmark_iter_new) iter_new = nullptr;
    decltype(&cmark_iter_free) iter_free = nullptr;
    decltype(&cmark_iter_next) iter_next = nullptr;
    decltype(&cmark_iter_get_node) iter_get_node = nullptr;
    decltype(&cmark_iter_reset) iter_reset = nullptr;
    decltype(&cmark_render_commonmark) render_commonmark = nullptr;
    decltype(&cmark_get_default_mem_allocator) get_default_mem_allocator = nullptr;
    // From the extensions library.
    decltype(&cmark_gfm_core_extensions_ensure_registered) gfm_core_extensions_ensure_registered = nullptr;
    decltype(&cmark_gfm_extensions_get_tasklist_item_checked) gfm_extensions_get_tasklist_item_checked = nullptr;

    // The two libraries the loader knows by these names with every function above; none when one
    // cannot be opened or lacks one of them.
    static std::optional<Library> load(const char* core, const char* extensions);
    // The build's libraries, loaded once by whichever thread asks first; null when they cannot be,
    // and then no Markdown is parsed.
    static const Library* get();
};

} // namespace tessary::cmark
