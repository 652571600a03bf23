/*
 * Opens the two cmark-gfm libraries at run time and fills a table of function pointers from them.
 * `load` yields a full table or nothing, and `get` keeps the result of one `load` for the whole
 * process, so callers have a single null check to make before using any member.
 */
#include "Tessary/ui/miniapp/CmarkLibrary.h"

#include "Tessary/platform/SharedLibrary.h"

namespace tessary::cmark {

std::optional<Library> Library::load(const char* core, const char* extensions)
{
    void* const coreLibrary = SharedLibrary::open(core);
    // Tried only once the core library is open, so the one null test below covers both.
    void* const extensionsLibrary = coreLibrary ? SharedLibrary::open(extensions) : nullptr;
    if (!extensionsLibrary)
        return std::nullopt;
    Library l;
// One name gives both the symbol to look up and the member to fill, so the two cannot drift apart.
// A function added to the struct needs a line here as well, or its pointer stays null in a table
// that counts as complete.
#define TESSARY_CMARK(library, name) SharedLibrary::resolve(library, "cmark_" #name, l.name)
    const bool complete =
        TESSARY_CMARK(coreLibrary, parser_new) && TESSARY_CMARK(coreLibrary, parser_free)
        && TESSARY_CMARK(coreLibrary, parser_feed) && TESSARY_CMARK(coreLibrary, parser_finish)
        && TESSARY_CMARK(coreLibrary, parser_attach_syntax_extension)
        && TESSARY_CMARK(coreLibrary, find_syntax_extension) && TESSARY_CMARK(coreLibrary, node_free)
        && TESSARY_CMARK(coreLibrary, node_unlink) && TESSARY_CMARK(coreLibrary, node_next)
        && TESSARY_CMARK(coreLibrary, node_parent) && TESSARY_CMARK(coreLibrary, node_get_type)
        && TESSARY_CMARK(coreLibrary, node_get_type_string) && TESSARY_CMARK(coreLibrary, node_get_literal)
        && TESSARY_CMARK(coreLibrary, node_set_literal) && TESSARY_CMARK(coreLibrary, node_get_heading_level)
        && TESSARY_CMARK(coreLibrary, node_get_list_type) && TESSARY_CMARK(coreLibrary, node_get_list_start)
        && TESSARY_CMARK(coreLibrary, node_get_list_tight) && TESSARY_CMARK(coreLibrary, node_get_url)
        && TESSARY_CMARK(coreLibrary, iter_new) && TESSARY_CMARK(coreLibrary, iter_free)
        && TESSARY_CMARK(coreLibrary, iter_next) && TESSARY_CMARK(coreLibrary, iter_get_node)
        && TESSARY_CMARK(coreLibrary, iter_reset) && TESSARY_CMARK(coreLibrary, render_commonmark)
        && TESSARY_CMARK(coreLibrary, get_default_mem_allocator)
        && TESSARY_CMARK(extensionsLibrary, gfm_core_extensions_ensure_registered)
        && TESSARY_CMARK(extensionsLibrary, gfm_extensions_get_tasklist_item_checked);
#undef TESSARY_CMARK
    // The chain stops at the first name that does not resolve, leaving later members null; such a
    // half-filled table is dropped.
    if (!complete)
        return std::nullopt;
    return l;
}

const Library* Library::get()
{
    // A failed load is remembered too: later calls return null without trying again.
    static const std::optional<Library> loaded = load(TESSARY_CMARK_GFM_SONAME, TESSARY_CMARK_GFM_EXTENSIONS_SONAME);
    return loaded ? &*loaded : nullptr;
}

} // namespace tessary::cmark
