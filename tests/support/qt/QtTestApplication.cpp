// One QApplication for every widget test of a binary that links this, made before the first
// test runs; while it lives, WaitUntil processes Qt events between its checks. The tests run
// on the offscreen platform (set by the test registration; also when the binary is run by
// hand without a choice of its own).

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/Wait.h"
#include "tests/support/qt/ProcessEventsWhileWaiting.h"

namespace {

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        tw::test::ProcessEventsWhileWaiting();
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
