/*
 * Fills a table of libmpg123 function pointers through a SharedLibrary and hands it out only when
 * every lookup succeeded.
 */
#include "mpg123api.h"

#include "sharedlibrary.h"

const Mpg123Api *mpg123Api() {
    static const std::unique_ptr<const Mpg123Api> api = loadMpg123Api("libmpg123.so.0");
    return api.get();
}

std::unique_ptr<const Mpg123Api> loadMpg123Api(const char *soname) {
    SharedLibrary library(soname);
    if (!library)
        return nullptr;
    auto api = std::make_unique<Mpg123Api>();
// The early return destroys `library` before keep() is reached, so a failed lookup also closes the
// handle.
#define KELVARO_MPG123_LOOK_UP(function)                                                           \
    if (!library.lookUp(KELVARO_SYMBOL_NAME(function), api->function))                             \
        return nullptr;
    KELVARO_MPG123_FUNCTIONS(KELVARO_MPG123_LOOK_UP)
#undef KELVARO_MPG123_LOOK_UP
    library.keep();
    return api;
}
