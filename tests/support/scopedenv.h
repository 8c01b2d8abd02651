// Sets (or, with null, unsets) an environment variable for a scope and puts the old state back
// at the end, so that a test can point a service elsewhere without disturbing the next one.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* value) {
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Points the program folder (the error log, log.txt and the lists beside the program) at
// `folder` for a scope.
class ProgramFolderOverride : public ScopedEnv {
public:
    explicit ProgramFolderOverride(const std::string& folder)
        : ScopedEnv("QUENZA_PROGRAM_DIR", folder.c_str()) {}
};

}  // namespace testsupport
