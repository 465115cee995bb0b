#pragma once
// What the codec manager tells about a driver (one driver offers one format tag).

#include <cstdint>
#include <string>

namespace tw::codec {

struct DriverDetails {
    // Version of the library behind the driver: major in bits 24-31, minor in 16-23, build
    // (micro) in 0-15.
    std::uint32_t version = 0;
    std::string shortName;  // the encoder's name, e.g. "libmp3lame"
    std::string longName;
    std::string copyright;
    std::string licensing;
    std::string features;
    bool hasAbout = true;      // every driver can show its about box
    bool hasSettings = false;  // the encoder has options worth offering to the user
};

struct FormatTagDetails {
    std::uint16_t tag = 0;
    std::string name;  // e.g. "MPEG Layer-3"
    int driverId = 0;
    std::size_t formatCount = 0;
};

}  // namespace tw::codec
