// One QApplication for every widget test of a binary that links this, made before the first
// test runs; while it lives, WaitUntil processes Qt events between its checks. The tests run
// on the offscreen platform (set by the test registration).

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>

#include "tests/support/Wait.h"

namespace {

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        tw::test::SetWaitStep([](int ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            ms);
        });
    }
    void TearDown() override {
        tw::test::SetWaitStep({});
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
