#pragma once
// The options sheet's "Advanced" page (template 164): process and thread priorities
// (trackbars 0 to 2; what the positions mean is the priority table of app/Priorities.h) and
// the capture buffering (trackbar 0 to 9).
// User-interface thread only.

#include "app/COptionsPageBase.h"

namespace tw {

class COptionsPropertyPage3 : public COptionsPageBase {
    Q_OBJECT

public:
    static constexpr int kProcessId = 1134;
    static constexpr int kRecordingThreadId = 1131;
    static constexpr int kConversionThreadId = 1132;
    static constexpr int kUserIntThreadId = 1133;
    static constexpr int kTotalBuffTimeId = 1136;

    static constexpr int kMaxPriority = 2;
    static constexpr int kMaxTotalBuffTime = 9;

    explicit COptionsPropertyPage3(CSettings* settings, MessageBoxes& boxes,
                                   QWidget* parent = nullptr);

protected:
    void SetUpControls() override;

private:
    int process_ = 0;
    int recordingThread_ = 0;
    int conversionThread_ = 0;
    int userIntThread_ = 0;
    int totalBuffTime_ = 0;
};

}  // namespace tw
