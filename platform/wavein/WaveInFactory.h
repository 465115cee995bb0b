#pragma once
// The wave input the program records from: the built-in test input when the environment
// variable TAPEWISE_TEST_INPUT is set and not empty (TestInputSpec describes its value),
// otherwise the sources of the PulseAudio-protocol sound server when one answers, otherwise
// ALSA's capture hardware. Any thread; each call makes a new service.

#include <memory>

#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

std::shared_ptr<WaveInService> CreateWaveInService();

}  // namespace tw::wavein
