#pragma once
// The windows of the codec manager, as an interface the format services call: the format
// chooser ("Sound Selection"), a driver's about box and a driver's settings dialog. The Qt
// implementation is QtCodecDialogs (platform/codec/qt); tests may answer with their own.
// All calls on the user-interface thread. Which window they open over is the implementation's
// business (the Qt one is given its parent window when it is made).

#include <functional>
#include <string>

#include "platform/codec/FormatRecord.h"

namespace tw::codec {

struct FormatChooseRequest {
    std::string title;  // empty: "Sound Selection"
    // In: where the chooser starts. With a name that exists it starts at that name; else,
    // with startAtFormat, at `format`; else at its default (the first named format).
    bool startAtFormat = false;
    FormatRecord format;  // in/out: the chosen format
    std::string name;     // in/out: the chosen name (empty: none), <= 127 chars
    // "Only supported for recording": list only formats whose capture format can be opened
    // by the selected input device, as `canRecord` tells.
    bool onlyRecordable = false;
    std::function<bool(const FormatRecord& capture)> canRecord;
    std::string namedFormatsPath;  // empty: the per-user file
};

class CodecDialogs {
public:
    virtual ~CodecDialogs() = default;
    // 0 when a format was chosen, kErrCanceled (515) when the user cancelled, another code
    // when the chooser could not run.
    virtual int ChooseFormat(FormatChooseRequest& request) = 0;
    // Shows the driver's about box. 0 when shown, kErrInvalidHandle for an unknown driver.
    virtual int ShowAbout(int driverId) = 0;
    // Shows the driver's settings dialog. 1 when the settings were changed and stored, 0 when
    // cancelled (or the driver has none).
    virtual int Configure(int driverId) = 0;
};

}  // namespace tw::codec
