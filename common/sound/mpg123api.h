#pragma once

#include <mpg123.h>

#include <memory>

// The functions of libmpg123 the decoder uses, each named once here: the
// library is opened at run time (sharedlibrary.h), the first time a sound is
// decoded, rather than linked. The header may map a name to a renamed symbol
// (mpg123_param to mpg123_param2, and by the size of off_t mpg123_open_fd to
// mpg123_open_fd_64); the names below expand to the same symbols the
// declarations do.
#define KELVARO_MPG123_FUNCTIONS(X)                                                                \
    X(mpg123_close)                                                                                \
    X(mpg123_delete)                                                                               \
    X(mpg123_format)                                                                               \
    X(mpg123_format_none)                                                                          \
    X(mpg123_getformat)                                                                            \
    X(mpg123_init)                                                                                 \
    X(mpg123_new)                                                                                  \
    X(mpg123_open_fd)                                                                              \
    X(mpg123_param)                                                                                \
    X(mpg123_read)

// Each function as the library's header declares it.
struct Mpg123Api {
#define KELVARO_MPG123_FUNCTION(function) decltype(&::function) function = nullptr;
    KELVARO_MPG123_FUNCTIONS(KELVARO_MPG123_FUNCTION)
#undef KELVARO_MPG123_FUNCTION
};

// libmpg123's functions, loaded the first time they are asked for (from any
// thread); null, for the whole run, if the library or one of its functions is
// missing, which the standard error is told once.
const Mpg123Api *mpg123Api();

// The functions of the library of that soname; null if it cannot be opened or
// lacks one of them (and the standard error is told). The library stays open
// as long as the program runs once it gave them all.
std::unique_ptr<const Mpg123Api> loadMpg123Api(const char *soname);
