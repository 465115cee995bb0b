#include "app/COptionsPropertyPage3.h"

#include "app/CSettings.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

COptionsPropertyPage3::COptionsPropertyPage3(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kAdvancedPageId, settings, boxes, parent) {
    using Kind = OptionBinding::Kind;
    Bind({
        {item::Process, &process_, kProcessId, Kind::Slider, kMaxPriority},
        {item::RecordingThread, &recordingThread_, kRecordingThreadId, Kind::Slider, kMaxPriority},
        {item::ConversionThread, &conversionThread_, kConversionThreadId, Kind::Slider,
         kMaxPriority},
        {item::UserIntThread, &userIntThread_, kUserIntThreadId, Kind::Slider, kMaxPriority},
        {item::TotalBuffTime, &totalBuffTime_, kTotalBuffTimeId, Kind::Slider, kMaxTotalBuffTime},
    });
}

}  // namespace tw
