#pragma once
// Wave input from a PulseAudio-protocol sound server (PulseAudio, or PipeWire's
// pipewire-pulse): the inputs the desktop's sound settings show.
//
// Devices: the server's sources in the server's order, monitors ("Monitor of ...": what the
// computer plays) included; the product name is the source's description and the device key
// its name, which stays the same across restarts and replugging. The list is read from the
// server when DeviceCount is asked and kept until the next DeviceCount, so that the ids given
// to ProductName, DeviceKey and Open mean the list the caller has seen. kWaveMapper records
// from the server's default source.
//
// Results: a source that is not there gives MMSYSERR_BADDEVICEID with "The audio input '...'
// is not connected" as its reason; a server that stopped answering MMSYSERR_NODRIVER; a
// format the server cannot convert to WAVERR_BADFORMAT.

#include <mutex>
#include <string>
#include <vector>

#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

class PulseWaveInService final : public WaveInService {
public:
    struct Source {
        std::string name;         // the server's stable name
        std::string description;  // what the desktop shows
        bool monitor = false;
    };

    // Reads the server's sources; false with *error set when no server answers.
    static bool ListSources(std::vector<Source>* sources, std::string* error);

    std::uint32_t DeviceCount() override;
    MMRESULT ProductName(std::uint32_t deviceId, std::string* name) override;
    MMRESULT DeviceKey(std::uint32_t deviceId, std::string* key) override;
    MMRESULT Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t deviceId,
                  const WaveInFormat& format, sync::Event* event) override;

private:
    std::vector<Source> Sources();

    std::mutex lock_;
    std::vector<Source> sources_;  // guarded by lock_
    bool listed_ = false;          // guarded by lock_
};

}  // namespace tw::wavein
