/*
 * Wraps a wave input service in a function that asks for the device names afresh at each call;
 * without a service the list is empty.
 */
#include "app/WaveInDeviceList.h"

#include <cstdint>
#include <utility>

#include "platform/wavein/WaveIn.h"

namespace tw {

InputDeviceList WaveInDeviceList(std::shared_ptr<wavein::WaveInService> service) {
    return [service = std::move(service)] {
        std::vector<std::string> names;
        if (!service) {
            return names;
        }
        const std::uint32_t count = service->DeviceCount();
        for (std::uint32_t id = 0; id < count; ++id) {
            std::string name;
            // Skipping a device moves later names up, so list positions can differ from device
            // numbers.
            if (service->ProductName(id, &name) == wavein::MMSYSERR_NOERROR) {
                names.push_back(std::move(name));
            }
        }
        return names;
    };
}

}  // namespace tw
