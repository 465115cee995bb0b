#include "platform/wavein/WaveInFactory.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wavein/AlsaWaveIn.h"
#include "platform/wavein/PulseWaveIn.h"
#include "platform/wavein/TestWaveIn.h"

namespace tw::wavein {

std::shared_ptr<WaveInService> CreateWaveInService() {
    const char* test = std::getenv("TAPEWISE_TEST_INPUT");
    if (test && *test) return std::make_shared<TestWaveInService>(std::string(test));
    // A sound server that answers is what the desktop records from; without one, ALSA.
    std::vector<PulseWaveInService::Source> sources;
    std::string error;
    if (PulseWaveInService::ListSources(&sources, &error)) {
        return std::make_shared<PulseWaveInService>();
    }
    return std::make_shared<AlsaWaveInService>();
}

}  // namespace tw::wavein
