#pragma once
// Setting and removing environment variables in tests (read by the code under test and inherited by the
// children it starts).

#include <cstdlib>
#include <string>

namespace zelvane::test {

inline void setEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32 // Windows seam: no setenv; an empty value through _putenv_s removes the variable there
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unsetEnv(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}

} // namespace zelvane::test
