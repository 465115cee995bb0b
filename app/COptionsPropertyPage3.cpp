/*
 * Binds four priority sliders and the buffering slider to their settings items, then lines up the
 * scale texts of three of them with the slider ticks. The base class sets the slider ranges before
 * SetUpControls runs, so the marks are placed against the final ranges.
 */
#include "app/COptionsPropertyPage3.h"

#include <QLabel>
#include <QSlider>
#include <vector>

#include "app/CSettings.h"
#include "app/SliderScale.h"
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

void COptionsPropertyPage3::SetUpControls() {
    // The template's spaced scale texts, word by word under their ticks.
    const struct {
        int sliderId;
        const char* spaced;
        // Each mark pairs a slider position with its word. On the buffering scale the text is the
        // position plus one: 0 shows 1, 4 shows 5 and 9 shows 10.
        std::vector<ScaleMark> marks;
    } scales[] = {
        {kProcessId,
         "Low(idle)           Normal           High",
         {{0, "Low(idle)"}, {1, "Normal"}, {2, "High"}}},
        {kUserIntThreadId,
         "Normal          Higher        Highest",
         {{0, "Normal"}, {1, "Higher"}, {2, "Highest"}}},
        {kTotalBuffTimeId,
         "1                     5                        10",
         {{0, "1"}, {4, "5"}, {9, "10"}}},
    };
    for (const auto& scale : scales) {
        // The label is looked up by its text, so the spaced string has to match the template blank
        // for blank; when no label is found, that scale is skipped.
        if (QLabel* spaced = FindLabel(*this, QString::fromUtf8(scale.spaced)))
            PlaceScaleLabels(*ControlAs<QSlider>(scale.sliderId), *spaced, scale.marks);
    }
}

}  // namespace tw
