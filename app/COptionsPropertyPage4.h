#pragma once
// The options sheet's "File" page (template 165): splitting size and unit, the separators
// and date order of the file-name markers with a live example, and the close (flush)
// interval.
//
// The example (control 1165) shows "*d *t" expanded with the separators and the order check
// box as they stand in the controls, so it follows typing before anything is stored.
// The Default button resets everything but the close interval, which keeps its stored value.
// User-interface thread only.

#include "app/COptionsPageBase.h"

namespace tw {

class COptionsPropertyPage4 : public COptionsPageBase {
    Q_OBJECT

public:
    static constexpr int kSplitSizeId = 1016;
    static constexpr int kSplitUnitId = 1015;
    static constexpr int kSystemDateOrderId = 1166;
    static constexpr int kDateSepId = 1164;
    static constexpr int kTimeSepId = 1163;
    static constexpr int kExampleId = 1165;
    static constexpr int kClosePeriodId = 1014;

    static constexpr int kMaxFieldValue = 32767;
    static constexpr int kMaxSeparatorChars = 3;
    static constexpr const char* kExampleTemplate = "*d *t";

    explicit COptionsPropertyPage4(CSettings* settings, MessageBoxes& boxes,
                                   QWidget* parent = nullptr);

    int RefreshControls() override;

    // Recomputes the example from the controls.
    void UpdateExample();

private:
    std::string dateSep_;
    std::string timeSep_;
    int useSystemDateOrder_ = 0;
    int closePeriodBuffers_ = 0;
    int splitSizeValue_ = 0;
    int splitSizeUnit_ = 0;
};

}  // namespace tw
