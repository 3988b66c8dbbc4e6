/*
 * Collects the test classes one executable runs: each RegisterTestClass object appends a name and
 * a factory that builds the QObject to the shared list, and ZELVANE_SHELL_TEST declares one such
 * static object per class, so the list is filled before main walks it.
 */
#pragma once
// Registration of the window test classes into the one test executable.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace zelvane::shell::testing {

struct TestClass {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<TestClass>& testClasses();

struct RegisterTestClass {
    RegisterTestClass(const char* name, std::function<std::unique_ptr<QObject>()> make) {
        testClasses().push_back({name, std::move(make)});
    }
};

} // namespace zelvane::shell::testing

// The stringised class name is what a run's first argument is matched against; each Class may be
// registered once per file, as the object's name is built from it.
#define ZELVANE_SHELL_TEST(Class)                                                                                      \
    static const ::zelvane::shell::testing::RegisterTestClass registerTest##Class(                                     \
        #Class, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); })
