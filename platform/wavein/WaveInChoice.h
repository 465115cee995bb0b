#pragma once
// The input a stored choice means. A choice is kept as a position in the device list (0: the
// system's choice, n: device n - 1) and, beside it, the chosen device's key (DeviceKey). The
// key decides when there is one: the device with that key, wherever it now is in the list, or
// none at all when it is not connected, so that a recording never silently comes from the
// device that took its place. Without a key (settings from before keys were kept) the
// position decides. Any thread.

#include <string>

#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

struct DeviceChoice {
    int position = 0;      // what to record from (0: the system's choice, n: device n - 1)
    bool missing = false;  // the keyed device is not connected; position is then -1
    std::string key;       // the chosen device's key ("" for the system's choice)
    std::string name;      // its product name, or the key when it is missing
};

DeviceChoice ResolveDeviceChoice(WaveInService& service, int storedPosition,
                                 const std::string& storedKey);

// "The audio input '<name>' is not connected."
std::string MissingDeviceText(const std::string& name);

}  // namespace tw::wavein
