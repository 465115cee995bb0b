/*
 * Turns device numbers into the sources of the sound server. DeviceCount discards the kept list
 * and has Sources fetch a new one; the other calls index a copy of the kept list. Listing uses a
 * connection of its own that ends with the call, and an opened device makes another.
 */
#include "platform/wavein/PulseWaveIn.h"

#include "platform/wavein/PulseSession.h"
#include "platform/wavein/PulseWaveInDevice.h"

namespace tw::wavein {
namespace {

struct ListState {
    PulseSession* session = nullptr;
    std::vector<PulseWaveInService::Source>* sources = nullptr;
};

// libpulse calls this once for each source and a last time with eol set and no info, which is when
// the waiting thread is woken.
void SourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* state = static_cast<ListState*>(userdata);
    if (eol || !info) {
        state->session->Signal();
        return;
    }
    PulseWaveInService::Source source;
    source.name = info->name ? info->name : "";
    source.description = info->description && *info->description ? info->description : source.name;
    source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    // A source without a name is left out: PulseWaveInDevice takes an empty name for the default
    // source.
    if (!source.name.empty()) state->sources->push_back(std::move(source));
}

}  // namespace

bool PulseWaveInService::ListSources(std::vector<Source>* sources, std::string* error) {
    sources->clear();
    PulseSession session;
    if (!session.Connect("Tapewise device list", error)) return false;
    ListState state{&session, sources};
    session.Lock();
    const bool sent =
        session.Complete(pa_context_get_source_info_list(session.Context(), &SourceInfo, &state));
    if (!sent) *error = "The sound server did not list its inputs (" + session.LastError() + ").";
    session.Unlock();
    return sent;
}

std::vector<PulseWaveInService::Source> PulseWaveInService::Sources() {
    // Held during the fetch too, so that callers arriving together wait for one list instead of
    // each asking the server.
    std::lock_guard<std::mutex> lock(lock_);
    if (!listed_) {
        std::string error;
        ListSources(&sources_, &error);
        // A failed attempt counts as well, so later lookups do not wait for the server again; the
        // next DeviceCount retries.
        listed_ = true;
    }
    return sources_;
}

std::uint32_t PulseWaveInService::DeviceCount() {
    {
        // Released before Sources locks it again, as a std::mutex cannot be taken twice by one
        // thread.
        std::lock_guard<std::mutex> lock(lock_);
        listed_ = false;
    }
    return static_cast<std::uint32_t>(Sources().size());
}

MMRESULT PulseWaveInService::ProductName(std::uint32_t deviceId, std::string* name) {
    const std::vector<Source> sources = Sources();
    if (deviceId >= sources.size()) return MMSYSERR_BADDEVICEID;
    if (name) *name = sources[deviceId].description;
    return MMSYSERR_NOERROR;
}

MMRESULT PulseWaveInService::DeviceKey(std::uint32_t deviceId, std::string* key) {
    const std::vector<Source> sources = Sources();
    if (deviceId >= sources.size()) return MMSYSERR_BADDEVICEID;
    if (key) *key = sources[deviceId].name;
    return MMSYSERR_NOERROR;
}

MMRESULT PulseWaveInService::Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t deviceId,
                                  const WaveInFormat& format, sync::Event* event) {
    // Tested before the range check, since this id is not an index. Empty names stand for the
    // default source.
    if (deviceId == kWaveMapper) return PulseWaveInDevice::Open({}, {}, format, event, device);
    const std::vector<Source> sources = Sources();
    if (deviceId >= sources.size()) {
        SetLastFailure(MMSYSERR_BADDEVICEID,
                       "There is no audio input number " + std::to_string(deviceId + 1) + ".");
        return MMSYSERR_BADDEVICEID;
    }
    return PulseWaveInDevice::Open(sources[deviceId].name, sources[deviceId].description, format,
                                   event, device);
}

}  // namespace tw::wavein
