#pragma once
// Wave input through ALSA (which also reaches PipeWire and PulseAudio through "default").
//
// Devices: the capture devices of the sound cards, in card and device order, each named
// "card name: device name" and opened through its "plughw:CARD=id,DEV=n" PCM, which is also
// its device key (the card's id stays the same when other cards come and go). ALSA's plugins
// are not listed; kWaveMapper opens "default". Options may replace the list by fixed PCM names and
// add configuration text (pcm definitions) on top of the system's configuration, which is how tests
// reach ALSA's file and null plugins without touching the user's ~/.asoundrc.
//
// Results: a PCM that cannot be opened gives MMSYSERR_BADDEVICEID (MMSYSERR_ALLOCATED when it
// is busy), with ALSA's reason in ErrorText; a format the PCM cannot take exactly (sample
// format, channels, rate) gives WAVERR_BADFORMAT. Overruns are recovered and counted.

#include <string>
#include <vector>

#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

class AlsaWaveInService final : public WaveInService {
public:
    struct Options {
        std::vector<std::string> pcmNames;   // non-empty: the device list instead of the hints
        std::string mapperName = "default";  // what kWaveMapper opens
        std::string extraConfig;             // ALSA configuration text read after the system's
    };

    AlsaWaveInService();
    explicit AlsaWaveInService(Options options);

    std::uint32_t DeviceCount() override;
    MMRESULT ProductName(std::uint32_t deviceId, std::string* name) override;
    MMRESULT DeviceKey(std::uint32_t deviceId, std::string* key) override;
    MMRESULT Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t deviceId,
                  const WaveInFormat& format, sync::Event* event) override;

    // The PCM name behind a device id (or kWaveMapper); empty for an unknown id.
    std::string PcmName(std::uint32_t deviceId);

private:
    struct Hint {
        std::string name;
        std::string description;
    };
    std::vector<Hint> Devices();

    const Options options_;
};

}  // namespace tw::wavein
