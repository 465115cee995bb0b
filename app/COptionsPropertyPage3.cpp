#include "app/COptionsPropertyPage3.h"

#include <QLabel>
#include <QSlider>
#include <vector>

#include "app/CSettings.h"
#include "app/DataExchange.h"
#include "app/SliderScale.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

COptionsPropertyPage3::COptionsPropertyPage3(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kAdvancedPageId, settings, boxes, parent) {}

void COptionsPropertyPage3::SetUpControls() {
    for (int id : {kProcessId, kRecordingThreadId, kConversionThreadId, kUserIntThreadId,
                   kTotalBuffTimeId}) {
        auto* slider = ControlAs<QSlider>(id);
        slider->setRange(0, id == kTotalBuffTimeId ? kMaxTotalBuffTime : kMaxPriority);
        slider->setTickInterval(1);
        slider->setPageStep(1);
    }
    // The template's spaced scale texts, word by word under their ticks.
    const struct {
        int sliderId;
        const char* spaced;
        std::vector<ScaleMark> marks;
    } scales[] = {
        {kProcessId, "Low(idle)           Normal           High",
         {{0, "Low(idle)"}, {1, "Normal"}, {2, "High"}}},
        {kUserIntThreadId, "Normal          Higher        Highest",
         {{0, "Normal"}, {1, "Higher"}, {2, "Highest"}}},
        {kTotalBuffTimeId, "1                     5                        10",
         {{0, "1"}, {4, "5"}, {9, "10"}}},
    };
    for (const auto& scale : scales) {
        if (QLabel* spaced = FindLabel(*this, QString::fromUtf8(scale.spaced)))
            PlaceScaleLabels(*ControlAs<QSlider>(scale.sliderId), *spaced, scale.marks);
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
    return true;
}

}  // namespace tw
