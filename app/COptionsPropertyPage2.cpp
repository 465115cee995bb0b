#include "app/COptionsPropertyPage2.h"

#include <QComboBox>
#include <QSlider>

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
        {item::BeReadyTime, &beReadyTime_, kBeReadyTimeId, Kind::Slider, kMaxBeReadyTime},
        {item::QuickConvMode, &quickConvMode_, kQuickConvModeId, Kind::Check},
        {item::MixerPath, &mixerPath_, kMixerPathId, Kind::Text},
        {item::MixerArg, &mixerArg_, kMixerArgId, Kind::Text},
    });
}

int COptionsPropertyPage2::StoreValues() {
    if (Settings() == nullptr) {
        return -1;
    }
    beReadyTime_ = ControlAs<QSlider>(kBeReadyTimeId)->value();
    return COptionsPageBase::StoreValues();
}

int COptionsPropertyPage2::RefreshControls() {
    UpdateData(false);
    // Filling the list clears its selection.
    FillDeviceList();
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    list->setCurrentIndex(
        recordingDevice_ >= 0 && recordingDevice_ < list->count() ? recordingDevice_ : -1);
    return 0;
}

void COptionsPropertyPage2::FillDeviceList() {
    auto* list = ControlAs<QComboBox>(kDeviceListId);
    list->clear();
    list->addItem(QLatin1Char('[') + QString::fromStdString(LoadString(kIdsUseAvailableDevice)) +
                  QLatin1Char(']'));
    if (!devices_) {
        return;
    }
    for (const std::string& name : devices_()) {
        list->addItem(QString::fromStdString(name));
    }
}

}  // namespace tw
