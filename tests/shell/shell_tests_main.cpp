// One executable for every window test class: `zelvane_shell_tests <Class> [QtTest options]` runs one
// class (CTest registers each class on its own), no class name runs them all.
#include "shell_test_registry.h"

#include <QApplication>
#include <QtTest>

#include <cstring>
#include <vector>

namespace zelvane::shell::testing {

std::vector<TestClass>& testClasses() {
    static std::vector<TestClass> classes;
    return classes;
}

} // namespace zelvane::shell::testing

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    std::vector<char*> args{argv[0]};
    for (int i = only ? 2 : 1; i < argc; ++i)
        args.push_back(argv[i]);
    int failures = 0;
    bool ran = false;
    for (const auto& testClass : zelvane::shell::testing::testClasses()) {
        if (only && std::strcmp(only, testClass.name) != 0)
            continue;
        ran = true;
        std::unique_ptr<QObject> object = testClass.make();
        failures += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", only ? only : "(any)");
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
