#include "platform/wavein/AlsaWaveIn.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/wavein/AlsaWaveInDevice.h"

namespace tw::wavein {
namespace {

struct ConfigDeleter {
    void operator()(snd_config_t* config) const { snd_config_delete(config); }
};

// The system's configuration with `text` read on top; nullptr with `error` set on failure.
snd_config_t* LoadConfig(const std::string& text, std::string* error) {
    snd_config_t* top = nullptr;
    int err = snd_config_update_ref(&top);
    if (err < 0) {
        *error = std::string("Could not read the ALSA configuration (") + snd_strerror(err) + ")";
        return nullptr;
    }
    snd_config_t* copy = nullptr;
    err = snd_config_copy(&copy, top);
    snd_config_unref(top);
    if (err < 0) {
        *error = std::string("Could not copy the ALSA configuration (") + snd_strerror(err) + ")";
        return nullptr;
    }
    std::unique_ptr<snd_config_t, ConfigDeleter> config(copy);
    snd_input_t* input = nullptr;
    err = snd_input_buffer_open(&input, text.data(), static_cast<ssize_t>(text.size()));
    if (err < 0) {
        *error =
            std::string("Could not read the ALSA configuration text (") + snd_strerror(err) + ")";
        return nullptr;
    }
    err = snd_config_load(config.get(), input);
    snd_input_close(input);
    if (err < 0) {
        *error = std::string("Invalid ALSA configuration text (") + snd_strerror(err) + ")";
        return nullptr;
    }
    return config.release();
}

// The private configuration of each service, made once and kept for the process: ALSA may
// keep references into it inside open PCMs.
struct PrivateConfig {
    ~PrivateConfig() {
        if (config) snd_config_delete(config);
    }
    // Guards the single load. A failed load counts as made too: config stays null, and error is
    // reported again on later opens without another try.
    std::once_flag made;
    snd_config_t* config = nullptr;
    std::string error;
};

}  // namespace

AlsaWaveInService::AlsaWaveInService() : AlsaWaveInService(Options{}) {}

AlsaWaveInService::AlsaWaveInService(Options options) : options_(std::move(options)) {}

std::vector<AlsaWaveInService::Hint> AlsaWaveInService::Devices() {
    std::vector<Hint> devices;
    if (!options_.pcmNames.empty()) {
        for (const std::string& name : options_.pcmNames) devices.push_back({name, name});
        return devices;
    }
    // The capture devices of every card, by card and device name. The PCM opened is the
    // card's "plughw" form, so that ALSA converts to the format asked for.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) continue;
        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_pcm_info_t* pcmInfo = nullptr;
        if (snd_ctl_card_info_malloc(&cardInfo) == 0 && snd_pcm_info_malloc(&pcmInfo) == 0 &&
            snd_ctl_card_info(ctl, cardInfo) == 0) {
            const std::string cardId = snd_ctl_card_info_get_id(cardInfo);
            const std::string cardName = snd_ctl_card_info_get_name(cardInfo);
            int pcmDevice = -1;
            while (snd_ctl_pcm_next_device(ctl, &pcmDevice) == 0 && pcmDevice >= 0) {
                snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(pcmDevice));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
                if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;  // no capture here
                devices.push_back({"plughw:CARD=" + cardId + ",DEV=" + std::to_string(pcmDevice),
                                   cardName + ": " + snd_pcm_info_get_name(pcmInfo)});
            }
        }
        if (pcmInfo) snd_pcm_info_free(pcmInfo);
        if (cardInfo) snd_ctl_card_info_free(cardInfo);
        snd_ctl_close(ctl);
    }
    return devices;
}

std::uint32_t AlsaWaveInService::DeviceCount() {
    return static_cast<std::uint32_t>(Devices().size());
}

MMRESULT AlsaWaveInService::DeviceKey(std::uint32_t deviceId, std::string* key) {
    const std::vector<Hint> devices = Devices();
    if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
    if (key) *key = devices[deviceId].name;
    return MMSYSERR_NOERROR;
}

MMRESULT AlsaWaveInService::ProductName(std::uint32_t deviceId, std::string* name) {
    // A device id is just an index into the list of this moment. If devices come or go between two
    // calls, the same id can mean another device.
    const std::vector<Hint> devices = Devices();
    if (deviceId >= devices.size()) return MMSYSERR_BADDEVICEID;
    if (name) *name = devices[deviceId].description;
    return MMSYSERR_NOERROR;
}

std::string AlsaWaveInService::PcmName(std::uint32_t deviceId) {
    // Checked before the list is built, because the mapper id is not an index.
    if (deviceId == kWaveMapper) return options_.mapperName;
    const std::vector<Hint> devices = Devices();
    return deviceId < devices.size() ? devices[deviceId].name : std::string();
}

MMRESULT AlsaWaveInService::Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t deviceId,
                                 const WaveInFormat& format, sync::Event* event) {
    const std::string pcmName = PcmName(deviceId);
    if (pcmName.empty()) {
        SetLastFailure(MMSYSERR_BADDEVICEID,
                       "There is no capture device number " + std::to_string(deviceId + 1) + ".");
        return MMSYSERR_BADDEVICEID;
    }
    snd_config_t* config = nullptr;
    if (!options_.extraConfig.empty()) {
        // One loaded configuration per distinct text, kept for the life of the process.
        static std::mutex cacheLock;
        static std::vector<std::pair<std::string, std::unique_ptr<PrivateConfig>>> cache;
        PrivateConfig* entry = nullptr;
        {
            std::lock_guard<std::mutex> lock(cacheLock);
            for (auto& [text, made] : cache) {
                if (text == options_.extraConfig) entry = made.get();
            }
            if (!entry) {
                cache.emplace_back(options_.extraConfig, std::make_unique<PrivateConfig>());
                entry = cache.back().second.get();
            }
        }
        std::call_once(entry->made,
                       [&] { entry->config = LoadConfig(options_.extraConfig, &entry->error); });
        if (!entry->config) {
            SetLastFailure(MMSYSERR_NODRIVER, entry->error);
            return MMSYSERR_NODRIVER;
        }
        config = entry->config;
    }
    return AlsaWaveInDevice::Open(pcmName, config, format, event, device);
}

}  // namespace tw::wavein
