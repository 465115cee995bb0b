#include "tests/support/logind/LogindTestBus.h"

namespace tw::test {

LogindTestBus* LogindTestBus::Get(std::string& error) {
    // Kept until the process ends: the stand-in's thread and the bus serve every case.
    static std::string startError;
    static const std::unique_ptr<LogindTestBus> instance = [] {
        auto bus = std::make_unique<LogindTestBus>();
        if (!bus->Start(startError)) bus.reset();
        return bus;
    }();
    error = startError;
    if (instance) instance->Reset();
    return instance.get();
}

bool LogindTestBus::Start(std::string& error) {
    if (!bus_.Start(error)) return false;
    if (!standIn_.Start(bus_.Address())) {
        error = "the logind stand-in could not register on the private bus";
        return false;
    }
    if (!QDBusConnection::connectToBus(bus_.Address(), QStringLiteral("logind-client"))
             .isConnected()) {
        error = "no client connection to the private bus";
        return false;
    }
    return true;
}

void LogindTestBus::Reset() {
    standIn_.SetAnswer(QStringLiteral("yes"));
    standIn_.SetRefuseActions(false);
    standIn_.Clear();
}

}  // namespace tw::test
