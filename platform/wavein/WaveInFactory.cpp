/*
 * Chooses the recording source by reading the environment on each call, so a changed variable
 * affects only services created afterwards.
 */
#include "platform/wavein/WaveInFactory.h"

#include <cstdlib>

#include "platform/wavein/AlsaWaveIn.h"
#include "platform/wavein/TestWaveIn.h"

namespace tw::wavein {

std::shared_ptr<WaveInService> CreateWaveInService() {
    const char* test = std::getenv("TAPEWISE_TEST_INPUT");
    if (test && *test) return std::make_shared<TestWaveInService>(std::string(test));
    return std::make_shared<AlsaWaveInService>();
}

}  // namespace tw::wavein
