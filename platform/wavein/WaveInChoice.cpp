/*
 * Resolves a stored input choice against the service's current device list: with a key it searches
 * for that key, without one it takes the position as stored.
 */
#include "platform/wavein/WaveInChoice.h"

namespace tw::wavein {

DeviceChoice ResolveDeviceChoice(WaveInService& service, int storedPosition,
                                 const std::string& storedKey) {
    DeviceChoice choice;
    const std::uint32_t count = service.DeviceCount();
    if (storedKey.empty()) {
        choice.position = storedPosition;
        // Testing for 1 first keeps a negative position out of the unsigned cast. A position past
        // the end, such as 4 with 3 devices, is returned as it is, with key and name empty and
        // missing false.
        if (storedPosition >= 1 && static_cast<std::uint32_t>(storedPosition) <= count) {
            const auto id = static_cast<std::uint32_t>(storedPosition - 1);
            service.DeviceKey(id, &choice.key);
            service.ProductName(id, &choice.name);
        }
        return choice;
    }
    for (std::uint32_t id = 0; id < count; ++id) {
        std::string key;
        // A device whose key cannot be read is skipped; if two share a key, the lower id wins.
        if (service.DeviceKey(id, &key) == MMSYSERR_NOERROR && key == storedKey) {
            choice.position = static_cast<int>(id) + 1;
            choice.key = key;
            service.ProductName(id, &choice.name);
            return choice;
        }
    }
    choice.position = -1;
    choice.missing = true;
    choice.key = storedKey;
    choice.name = storedKey;
    return choice;
}

std::string MissingDeviceText(const std::string& name) {
    return "The audio input '" + name + "' is not connected.";
}

}  // namespace tw::wavein
