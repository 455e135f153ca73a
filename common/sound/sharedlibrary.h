#pragma once

// A shared library opened at run time (dlopen) rather than linked, so that the
// dynamic linker does not load it, and all it depends on, before main(): the
// sound libraries are needed only once the splash is on the screen.
class SharedLibrary {
public:
    // Opens the library by its soname; on failure, says so on the standard
    // error (the library, and that the program plays no sound without it).
    explicit SharedLibrary(const char *soname);
    // Closes the library unless it was kept.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // Points `function` at the library's symbol `name`; false, said on the
    // standard error as above, if the library has no such symbol.
    template <typename Function> bool lookUp(const char *name, Function &function) {
        void *symbol = find(name);
        function = reinterpret_cast<Function>(symbol);
        return symbol != nullptr;
    }

    // Leaves the library open for the rest of the run.
    void keep() { kept_ = true; }

private:
    void *find(const char *name);

    const char *soname_;
    void *handle_ = nullptr;
    bool kept_ = false;
};

// The name a function's declaration maps to once the header's macros are
// expanded (mpg123.h may rename functions after the size of off_t).
#define KELVARO_SYMBOL_NAME(function) KELVARO_SYMBOL_NAME_OF(function)
#define KELVARO_SYMBOL_NAME_OF(function) #function
