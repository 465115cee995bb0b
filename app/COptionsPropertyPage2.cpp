#include "app/COptionsPropertyPage2.h"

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
    StoreInt(item::RecordingDevice, recordingDevice_);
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
    list->setCurrentIndex(
        recordingDevice_ >= 0 && recordingDevice_ < list->count() ? recordingDevice_ : -1);
    return 0;
}

void COptionsPropertyPage2::FillDeviceList() {
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    list->clear();
    list->addItem(QLatin1Char('[') + QString::fromStdString(LoadString(kAnyDeviceTextId)) +
                  QLatin1Char(']'));
    if (!devices_) {
        return;
    }
    for (const std::string& name : devices_()) {
        list->addItem(QString::fromStdString(name));
    }
}

}  // namespace tw
