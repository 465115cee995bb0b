#include "tests/support/logind/LogindTestBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/logind/CloseConnection.h"

namespace tw::test {
namespace {

const QString kClientName = QStringLiteral("logind-client");

// Owns the shared bus, and the application when it made one. Added to GoogleTest on the first
// Get(), during a case: by then every environment of the binary that makes an application has
// been added, and GoogleTest tears environments down in the reverse order, so the bus stops
// while any application still exists.
class LogindBusEnvironment : public testing::Environment {
public:
    LogindTestBus* Get(std::string& error) {
        if (!started_) {
            started_ = true;
            if (!QCoreApplication::instance()) {
                static int argc = 1;
                static char name[] = "tapewise_test";
                static char* argv[] = {name, nullptr};
                app_ = std::make_unique<QCoreApplication>(argc, argv);
            }
            bus_ = std::make_unique<LogindTestBus>();
            if (!bus_->Start(startError_)) bus_.reset();
        }
        error = startError_;
        return bus_.get();
    }

    // Also between the rounds of --gtest_repeat: the next Get() starts afresh.
    void TearDown() override {
        bus_.reset();
        app_.reset();
        startError_.clear();
        started_ = false;
    }

private:
    bool started_ = false;
    std::string startError_;
    std::unique_ptr<QCoreApplication> app_;
    std::unique_ptr<LogindTestBus> bus_;
};

// Owned by GoogleTest once added; only the test thread uses it.
LogindBusEnvironment* environment = nullptr;

}  // namespace

LogindTestBus* LogindTestBus::Get(std::string& error) {
    if (!environment) {
        environment = new LogindBusEnvironment;
        testing::AddGlobalTestEnvironment(environment);
    }
    LogindTestBus* bus = environment->Get(error);
    if (bus) bus->Reset();
    return bus;
}

LogindTestBus::~LogindTestBus() { Stop(); }

QDBusConnection LogindTestBus::Client() const { return QDBusConnection(kClientName); }

bool LogindTestBus::Start(std::string& error) {
    if (!bus_.Start(error)) return false;
    if (!standIn_.Start(bus_.Address())) {
        error = "the logind stand-in could not register on the private bus";
        return false;
    }
    if (!QDBusConnection::connectToBus(bus_.Address(), kClientName).isConnected()) {
        error = "no client connection to the private bus";
        return false;
    }
    return true;
}

void LogindTestBus::Stop() {
    CloseConnection(kClientName);
    standIn_.Stop();
    bus_.Stop();
}

void LogindTestBus::Reset() {
    standIn_.SetAnswer(QStringLiteral("yes"));
    standIn_.SetRefuseActions(false);
    standIn_.Clear();
}

}  // namespace tw::test
