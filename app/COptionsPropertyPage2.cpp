/*
 * Adds to the base page a device list that is rebuilt on each refresh and a label that follows the
 * pre-record slider. The chosen device is held twice, as list position and as key, and deviceKeys_
 * translates between them. RefreshControls goes from key to position, StoreValues from position to
 * key, so both depend on FillDeviceList keeping list and keys in step.
 */
#include "app/COptionsPropertyPage2.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "app/CSettings.h"
#include "resources/OptionsPageTemplates.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace tw {

COptionsPropertyPage2::COptionsPropertyPage2(CSettings* settings, MessageBoxes& boxes,
                                             InputDeviceList devices, QWidget* parent)
    : COptionsPageBase(kMiscPageId, settings, boxes, parent), devices_(std::move(devices)) {
    using Kind = OptionBinding::Kind;
    Bind({
        {item::ShowAllFormats, &showAllFormats_, kAllFormatsId, Kind::Radio},
        {item::RecordingDevice, &recordingDevice_, kDeviceListId, Kind::List},
        // The chosen device's key, beside its position: set from the list's choice on store.
        {item::RecordingDeviceName, &recordingDeviceName_, OptionBinding::kNoControl, Kind::Text},
        {item::BeReadyTime, &beReadyTime_, kBeReadyTimeId, Kind::Slider, kMaxBeReadyTime},
        {item::QuickConvMode, &quickConvMode_, kQuickConvModeId, Kind::Check},
        {item::MixerPath, &mixerPath_, kMixerPathId, Kind::Text},
        {item::MixerArg, &mixerArg_, kMixerArgId, Kind::Text},
    });
}

void COptionsPropertyPage2::SetUpControls() {
    // The pre-record time in seconds beside its slider.
    auto* slider = ControlAs<QSlider>(kBeReadyTimeId);
    auto* value = ControlAs<QLabel>(kBeReadyValueId);
    const auto show = [value](int seconds) {
        value->setText(seconds == 1 ? QStringLiteral("1 second")
                                    : QStringLiteral("%1 seconds").arg(seconds));
    };
    connect(slider, &QSlider::valueChanged, value, show);
    // valueChanged fires only on a change, so a stored value equal to the slider's present one
    // would leave the label unset without this call.
    show(slider->value());
}

int COptionsPropertyPage2::StoreValues() {
    // Checked before anything else so that the members stay as they are when there is no record.
    if (Settings() == nullptr) {
        return -1;
    }
    beReadyTime_ = ControlAs<QSlider>(kBeReadyTimeId)->value();
    const int chosen = ControlAs<QComboBox>(kDeviceListId)->currentIndex();
    // The key changes only when an entry is selected and the exchanged member agrees with it. With
    // no selection the index is -1 and the old key stays, so a device that is unplugged for now is
    // not forgotten.
    if (chosen >= 0 && chosen == recordingDevice_ &&
        static_cast<std::size_t>(chosen) < deviceKeys_.size()) {
        recordingDeviceName_ = deviceKeys_[static_cast<std::size_t>(chosen)];
    }
    return COptionsPageBase::StoreValues();
}

int COptionsPropertyPage2::RefreshControls() {
    UpdateData(false);
    // Filling the list clears its selection.
    FillDeviceList();
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    // Without a stored key the position counts, if the list has it: position 5 in a list of 3
    // entries selects nothing.
    int shown = recordingDevice_ >= 0 && recordingDevice_ < list->count() ? recordingDevice_ : -1;
    if (!recordingDeviceName_.empty()) {
        // The key decides: the same device wherever it now is, or none.
        const auto found =
            std::find(deviceKeys_.begin() + 1, deviceKeys_.end(), recordingDeviceName_);
        // The distance is taken from begin(), so it counts entry 0 and equals the list index. If
        // position 2 was stored and the key is now at 1, entry 1 is shown and recordingDevice_
        // becomes 1.
        shown = found == deviceKeys_.end() ? -1 : static_cast<int>(found - deviceKeys_.begin());
        if (shown >= 0) recordingDevice_ = shown;
    }
    list->setCurrentIndex(shown);
    return 0;
}

void COptionsPropertyPage2::FillDeviceList() {
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    list->clear();
    list->addItem(QLatin1Char('[') + QString::fromStdString(LoadString(kIdsUseAvailableDevice)) +
                  QLatin1Char(']'));
    // Entry 0 gets a key slot as well, which keeps both indices equal and makes the begin() + 1 in
    // RefreshControls valid even without devices.
    deviceKeys_.assign(1, std::string());
    if (!devices_) {
        return;
    }
    for (const InputDevice& device : devices_()) {
        list->addItem(QString::fromStdString(device.name));
        deviceKeys_.push_back(device.key);
    }
}

}  // namespace tw
