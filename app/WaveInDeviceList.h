#pragma once
// The options sheet's device list (InputDeviceList) taken from a wave input service: the
// product name and device key of every input device, asked device by device in number order;
// a device that does not answer is left out. The service is kept alive by the returned function.
// User-interface thread (the services may be asked from any thread).

#include <memory>

#include "app/InputDeviceList.h"

namespace tw {

namespace wavein {
class WaveInService;
}

InputDeviceList WaveInDeviceList(std::shared_ptr<wavein::WaveInService> service);

}  // namespace tw
