/*
 * Resolves libpulse's functions by name into one table, built on first use and shared by later
 * callers.
 */
#include "pulseapi.h"

#include "sharedlibrary.h"

const PulseApi *pulseApi() {
    static const std::unique_ptr<const PulseApi> api = loadPulseApi("libpulse.so.0");
    return api.get();
}

std::unique_ptr<const PulseApi> loadPulseApi(const char *soname) {
    SharedLibrary library(soname);
    if (!library)
        return nullptr;
    auto api = std::make_unique<PulseApi>();
#define KELVARO_PULSE_LOOK_UP(function)                                                            \
    if (!library.lookUp(KELVARO_SYMBOL_NAME(function), api->function))                             \
        return nullptr;
    KELVARO_PULSE_FUNCTIONS(KELVARO_PULSE_LOOK_UP)
#undef KELVARO_PULSE_LOOK_UP
    library.keep();
    // The table's pointers outlive `library` only because keep() stops its destructor from closing
    // the handle.
    return api;
}
