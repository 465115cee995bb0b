/*
 * Presents five integer settings as trackbars, four for priorities and one for buffering.
 * SetUpControls gives them their ranges before the first load, and DoDataExchange then carries all
 * five positions, so StoreValues can write the members without looking at the controls.
 */
#include "app/COptionsPropertyPage3.h"

#include <QSlider>

#include "app/CSettings.h"
#include "app/DataExchange.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

COptionsPropertyPage3::COptionsPropertyPage3(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kAdvancedPageId, settings, boxes, parent) {}

void COptionsPropertyPage3::SetUpControls() {
    for (int id : {kProcessId, kRecordingThreadId, kConversionThreadId, kUserIntThreadId,
                   kTotalBuffTimeId}) {
        auto* slider = ControlAs<QSlider>(id);
        // The five trackbars share this loop and differ only in their maximum: kProcessId gets 0
        // to 2, kTotalBuffTimeId gets 0 to 9.
        slider->setRange(0, id == kTotalBuffTimeId ? kMaxTotalBuffTime : kMaxPriority);
        slider->setTickInterval(1);
        // Qt's default page step of 10 would jump across the whole range at once.
        slider->setPageStep(1);
    }
}

int COptionsPropertyPage3::LoadValues(bool wantDefault) {
    if (Settings() == nullptr) {
        return -1;
    }
    LoadInt(item::Process, process_, wantDefault);
    LoadInt(item::RecordingThread, recordingThread_, wantDefault);
    LoadInt(item::ConversionThread, conversionThread_, wantDefault);
    LoadInt(item::UserIntThread, userIntThread_, wantDefault);
    LoadInt(item::TotalBuffTime, totalBuffTime_, wantDefault);
    return 0;
}

int COptionsPropertyPage3::StoreValues() {
    // Checked before any write, because StoreInt uses the record without a test.
    if (Settings() == nullptr) {
        return -1;
    }
    StoreInt(item::Process, process_);
    StoreInt(item::RecordingThread, recordingThread_);
    StoreInt(item::ConversionThread, conversionThread_);
    StoreInt(item::UserIntThread, userIntThread_);
    StoreInt(item::TotalBuffTime, totalBuffTime_);
    return 0;
}

bool COptionsPropertyPage3::DoDataExchange(DataExchange& dx) {
    dx.Slider(ControlAs<QSlider>(kProcessId), process_);
    dx.Slider(ControlAs<QSlider>(kRecordingThreadId), recordingThread_);
    dx.Slider(ControlAs<QSlider>(kConversionThreadId), conversionThread_);
    dx.Slider(ControlAs<QSlider>(kUserIntThreadId), userIntThread_);
    dx.Slider(ControlAs<QSlider>(kTotalBuffTimeId), totalBuffTime_);
    // The trackbar ranges already bound the values a user can choose, so there is no refusal here.
    return true;
}

}  // namespace tw
