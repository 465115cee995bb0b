#pragma once
// The text of the "Codec Details" window: string 1123 ("Version: %li.%li (Build %li)"
// and a line end) with the driver's major, minor and build numbers, then the long name,
// copyright, licensing and features, each on its own line (CR LF line ends). Any thread.

#include <string>

#include "platform/codec/CodecDriver.h"

namespace tw {

std::string DriverDetailsText(const codec::DriverDetails& details);

}  // namespace tw
