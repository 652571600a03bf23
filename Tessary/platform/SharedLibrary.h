#pragma once

namespace tessary::SharedLibrary {

// The system library the dynamic loader knows as `soname`, opened for the rest of the process so the
// functions taken from it stay valid; null, with a warning, when it cannot be opened.
void* open(const char* soname);

// The address of `name` in `library`; null, with a warning, when it has none.
void* symbol(void* library, const char* name);

// `into` set to the function `name` of `library`; false when it has none.
template <typename Function>
bool resolve(void* library, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(symbol(library, name));
    return into != nullptr;
}

} // namespace tessary::SharedLibrary
