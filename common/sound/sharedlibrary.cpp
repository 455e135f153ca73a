/*
 * Wraps dlopen, dlsym and dlclose, reporting a failed open or lookup with the loader's own reason.
 */
#include "sharedlibrary.h"

#include <cstdio>
#include <dlfcn.h>

namespace {

void sayUnavailable(const char *soname, const char *why) {
    std::fprintf(stderr, "Kelvaro: no sound without %s: %s\n", soname, why ? why : "unknown error");
}

} // namespace

SharedLibrary::SharedLibrary(const char *soname) : soname_(soname) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        sayUnavailable(soname_, ::dlerror());
}

SharedLibrary::~SharedLibrary() {
    if (handle_ && !kept_)
        ::dlclose(handle_);
}

void *SharedLibrary::find(const char *name) {
    if (!handle_)
        return nullptr;
    ::dlerror();
    // The dlerror() call before this drops any older error, so the text read after a failure
    // belongs to this lookup.
    void *symbol = ::dlsym(handle_, name);
    if (!symbol)
        sayUnavailable(soname_, ::dlerror());
    return symbol;
}
