#pragma once
// The QApplication of the shell-window tests (offscreen platform), made once per binary.

#include <QApplication>

namespace tw::test {

inline void EnsureShellwinApplication() {
    static int argc = 1;
    static char name[] = "test_app_shellwin";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace tw::test
