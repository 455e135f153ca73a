#pragma once

#include <pulse/pulseaudio.h>

#include <memory>

// The functions of libpulse the sound output uses, each named once here: the
// library is opened at run time (sharedlibrary.h), the first time the output
// is created, rather than linked.
#define KELVARO_PULSE_FUNCTIONS(X)                                                                 \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_server_info)                                                                  \
    X(pa_context_get_state)                                                                        \
    X(pa_context_new_with_proplist)                                                                \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_unref)                                                                            \
    X(pa_gettimeofday)                                                                             \
    X(pa_operation_unref)                                                                          \
    X(pa_proplist_free)                                                                            \
    X(pa_proplist_new)                                                                             \
    X(pa_proplist_sets)                                                                            \
    X(pa_stream_begin_write)                                                                       \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_cork)                                                                              \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_flush)                                                                             \
    X(pa_stream_get_buffer_attr)                                                                   \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_get_timing_info)                                                                   \
    X(pa_stream_get_underflow_index)                                                               \
    X(pa_stream_new)                                                                               \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_set_underflow_callback)                                                            \
    X(pa_stream_set_write_callback)                                                                \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_update_timing_info)                                                                \
    X(pa_stream_write)                                                                             \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_timeval_add)                                                                              \
    X(pa_usec_to_bytes)

// Each function as the library's header declares it.
struct PulseApi {
#define KELVARO_PULSE_FUNCTION(function) decltype(&::function) function = nullptr;
    KELVARO_PULSE_FUNCTIONS(KELVARO_PULSE_FUNCTION)
#undef KELVARO_PULSE_FUNCTION
};

// libpulse's functions, loaded the first time they are asked for (from any
// thread); null, for the whole run, if the library or one of its functions is
// missing, which the standard error is told once.
const PulseApi *pulseApi();

// The functions of the library of that soname; null if it cannot be opened or
// lacks one of them (and the standard error is told). The library stays open
// as long as the program runs once it gave them all.
std::unique_ptr<const PulseApi> loadPulseApi(const char *soname);
