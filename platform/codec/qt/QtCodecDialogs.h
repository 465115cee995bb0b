#pragma once
// The Qt windows of the codec manager behind the CodecDialogs interface, run modally.
// User-interface thread only.

#include "platform/codec/CodecDialogs.h"

namespace tw::codec {

class QtCodecDialogs final : public CodecDialogs {
public:
    int ChooseFormat(FormatChooseRequest& request) override;
    int ShowAbout(void* owner, int driverId) override;
    int Configure(void* owner, int driverId) override;
};

}  // namespace tw::codec
