#include "app/COptionsPropertyPage2.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QSlider>

#include "app/CSettings.h"
#include "app/DataExchange.h"
#include "resources/OptionsPageTemplates.h"
#include "resources/StringTable.h"

namespace tw {

COptionsPropertyPage2::COptionsPropertyPage2(CSettings* settings, MessageBoxes& boxes,
                                             InputDeviceList devices, QWidget* parent)
    : COptionsPageBase(kMiscPageId, settings, boxes, parent), devices_(std::move(devices)) {}

void COptionsPropertyPage2::SetUpControls() {
    auto* slider = ControlAs<QSlider>(kBeReadyTimeId);
    slider->setRange(0, kMaxBeReadyTime);
    slider->setTickInterval(1);
    slider->setPageStep(1);
    auto* value = ControlAs<QLabel>(kBeReadyValueId);
    const auto show = [value](int seconds) {
        value->setText(seconds == 1 ? QStringLiteral("1 second")
                                    : QStringLiteral("%1 seconds").arg(seconds));
    };
    connect(slider, &QSlider::valueChanged, value, show);
    show(slider->value());
}

int COptionsPropertyPage2::LoadValues(bool wantDefault) {
    if (Settings() == nullptr) {
        return -1;
    }
    LoadInt(item::ShowAllFormats, showAllFormats_, wantDefault);
    LoadInt(item::RecordingDevice, recordingDevice_, wantDefault);
    LoadText(item::RecordingDeviceName, recordingDeviceName_, wantDefault);
    LoadInt(item::BeReadyTime, beReadyTime_, wantDefault);
    LoadInt(item::QuickConvMode, quickConvMode_, wantDefault);
    LoadText(item::MixerPath, mixerPath_, wantDefault);
    LoadText(item::MixerArg, mixerArg_, wantDefault);
    return 0;
}

int COptionsPropertyPage2::StoreValues() {
    if (Settings() == nullptr) {
        return -1;
    }
    // The trackbar is not part of the data exchange.
    beReadyTime_ = ControlAs<QSlider>(kBeReadyTimeId)->value();
    StoreInt(item::ShowAllFormats, showAllFormats_);
    const int chosen = ControlAs<QComboBox>(kDeviceListId)->currentIndex();
    if (chosen >= 0 && chosen == recordingDevice_ &&
        static_cast<std::size_t>(chosen) < deviceKeys_.size()) {
        recordingDeviceName_ = deviceKeys_[static_cast<std::size_t>(chosen)];
    }
    StoreInt(item::RecordingDevice, recordingDevice_);
    StoreText(item::RecordingDeviceName, recordingDeviceName_);
    StoreInt(item::BeReadyTime, beReadyTime_);
    StoreInt(item::QuickConvMode, quickConvMode_);
    StoreText(item::MixerPath, mixerPath_);
    StoreText(item::MixerArg, mixerArg_);
    return 0;
}

bool COptionsPropertyPage2::DoDataExchange(DataExchange& dx) {
    dx.Radio(RadioGroup(kAllFormatsId), showAllFormats_);
    dx.Check(ControlAs<QCheckBox>(kQuickConvModeId), quickConvMode_);
    dx.ListIndex(ControlAs<QComboBox>(kDeviceListId), recordingDevice_);
    dx.Text(ControlAs<QLineEdit>(kMixerPathId), mixerPath_);
    dx.Text(ControlAs<QLineEdit>(kMixerArgId), mixerArg_);
    return true;
}

int COptionsPropertyPage2::RefreshControls() {
    UpdateData(false);
    FillDeviceList();
    ControlAs<QSlider>(kBeReadyTimeId)->setValue(beReadyTime_);
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    int shown = recordingDevice_ >= 0 && recordingDevice_ < list->count() ? recordingDevice_ : -1;
    if (!recordingDeviceName_.empty()) {
        // The key decides: the same device wherever it now is, or none.
        const auto found =
            std::find(deviceKeys_.begin() + 1, deviceKeys_.end(), recordingDeviceName_);
        shown = found == deviceKeys_.end() ? -1 : static_cast<int>(found - deviceKeys_.begin());
        if (shown >= 0) recordingDevice_ = shown;
    }
    list->setCurrentIndex(shown);
    return 0;
}

void COptionsPropertyPage2::FillDeviceList() {
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    list->clear();
    list->addItem(QLatin1Char('[') + QString::fromStdString(LoadString(kAnyDeviceTextId)) +
                  QLatin1Char(']'));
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
