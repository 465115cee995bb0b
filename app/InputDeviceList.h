#pragma once
// Where the options sheet gets the names of the sound input devices for its device list:
// a function that returns the product name of every input device that answers, in device
// number order (device 0 first). An empty function stands for a system without input
// devices. Called on the user-interface thread whenever the list is filled.

#include <functional>
#include <string>
#include <vector>

namespace tw {

using InputDeviceList = std::function<std::vector<std::string>()>;

}  // namespace tw
