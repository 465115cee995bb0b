#pragma once
// Where the options sheet gets the sound input devices for its device list: a function that
// returns every input device that answers, in device number order (device 0 first), each with
// its product name and its device key (the name that stays the same when devices come and go;
// empty when the source has none). An empty function stands for a system without input
// devices. Called on the user-interface thread whenever the list is filled.

#include <functional>
#include <string>
#include <vector>

namespace tw {

struct InputDevice {
    InputDevice(std::string productName, std::string deviceKey = {})
        : name(std::move(productName)), key(std::move(deviceKey)) {}
    InputDevice(const char* productName) : name(productName) {}

    std::string name;
    std::string key;
};

using InputDeviceList = std::function<std::vector<InputDevice>()>;

}  // namespace tw
