// Sets an environment variable for a scope, then puts the old value back.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace aerolyre {

// Keeps the caller's name pointer, not a copy, so that string must outlive the object, while the
// old value is copied.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : FName(name) {
        // The copy is taken before setenv, which may invalidate getenv's pointer; FHadOld tells an
        // empty old value from an unset one.
        if (const char* old = std::getenv(name)) {
            FOld = old;
            FHadOld = true;
        }
        if (setenv(name, value.c_str(), 1) != 0) {
            throw std::runtime_error(std::string("cannot set ") + name);
        }
    }
    ~ScopedEnv() {
        if (FHadOld) {
            setenv(FName, FOld.c_str(), 1);
        } else {
            unsetenv(FName);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* FName;
    std::string FOld;
    bool FHadOld = false;
};

} // namespace aerolyre
