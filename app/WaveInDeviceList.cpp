/*
 * Wraps a wave input service in a function that queries it afresh on each call, caching nothing.
 */
#include "app/WaveInDeviceList.h"

#include <cstdint>
#include <utility>

#include "platform/wavein/WaveIn.h"

namespace tw {

InputDeviceList WaveInDeviceList(std::shared_ptr<wavein::WaveInService> service) {
    return [service = std::move(service)] {
        std::vector<InputDevice> devices;
        if (!service) {
            return devices;
        }
        const std::uint32_t count = service->DeviceCount();
        for (std::uint32_t id = 0; id < count; ++id) {
            std::string name;
            // If device 1 of 0 to 2 fails here, device 2 becomes entry 1: positions are not device
            // numbers.
            if (service->ProductName(id, &name) == wavein::MMSYSERR_NOERROR) {
                std::string key;
                // The key's result does not decide whether the device is listed.
                service->DeviceKey(id, &key);
                devices.emplace_back(std::move(name), std::move(key));
            }
        }
        return devices;
    };
}

}  // namespace tw
