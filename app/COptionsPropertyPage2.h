#pragma once
// The options sheet's "Misc" page (template 108): which formats the chooser offers, fast
// conversion, the pre-record window (trackbar, 0 to 9 seconds), the input device and the
// mixer program with its arguments.
//
// The device list holds "[Use available device]" as entry 0 (RecordingDevice 0, the
// system's choice), then the product name of every input device that answers. It is filled
// anew whenever the controls are refreshed. The chosen device is kept by its key as well
// (RecordingDeviceName): when a key is stored, the entry with that key is selected wherever it
// now is, and none when that device is not connected; OK stores the chosen entry's position
// and key, and keeps both when no entry was chosen.
// User-interface thread only.

#include "app/COptionsPageBase.h"
#include "app/InputDeviceList.h"

namespace tw {

class COptionsPropertyPage2 : public COptionsPageBase {
    Q_OBJECT

public:
    // Radio buttons ("Show audio formats": all, only those supported for recording).
    static constexpr int kAllFormatsId = 1137;
    static constexpr int kRecordableFormatsId = 1138;
    static constexpr int kQuickConvModeId = 1151;
    static constexpr int kBeReadyTimeId = 1184;
    static constexpr int kBeReadyValueId = 1186;  // the slider's value in seconds
    static constexpr int kDeviceListId = 1185;
    static constexpr int kMixerPathId = 1033;
    static constexpr int kMixerArgId = 1032;

    static constexpr int kMaxBeReadyTime = 9;

    COptionsPropertyPage2(CSettings* settings, MessageBoxes& boxes, InputDeviceList devices,
                          QWidget* parent = nullptr);

    // What is stored for the trackbar is where it stands.
    int StoreValues() override;
    int RefreshControls() override;

protected:
    void SetUpControls() override;

private:
    void FillDeviceList();

    InputDeviceList devices_;
    std::vector<std::string> deviceKeys_;  // of each list entry; "" for entry 0
    int showAllFormats_ = 0;
    int recordingDevice_ = 0;
    std::string recordingDeviceName_;
    int beReadyTime_ = 0;
    int quickConvMode_ = 0;
    std::string mixerPath_;
    std::string mixerArg_;
};

}  // namespace tw
