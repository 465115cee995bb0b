/*
 * Formats a driver's version and descriptive fields as one block of text.
 */
#include "formats/DriverDetailsText.h"

#include <cstdio>

#include "resources/StringTable.h"

namespace tw {

std::string DriverDetailsText(const codec::DriverDetails& d) {
    char version[128];
    // The version packs 8, 8 and 16 bits: 0x04020010 gives 4, 2 and 16.
    std::snprintf(version, sizeof version, LoadString(1123).c_str(),
                  static_cast<long>(d.version >> 24), static_cast<long>((d.version >> 16) & 0xFF),
                  static_cast<long>(d.version & 0xFFFF));
    return std::string(version) + d.longName + "\r\n" + d.copyright + "\r\n" + d.licensing +
           "\r\n" + d.features;
}

}  // namespace tw
