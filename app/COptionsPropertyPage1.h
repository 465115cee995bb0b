#pragma once
// The options sheet's "User interface" page (template 107): where the program shows itself,
// tooltips, the tray icon's flashing, the overwrite question and the free-space display.
// User-interface thread only.

#include "app/COptionsPageBase.h"

namespace tw {

class COptionsPropertyPage1 : public COptionsPageBase {
    Q_OBJECT

public:
    // Radio buttons ("Show Tapewise in": task bar, tray, both) and check boxes.
    static constexpr int kTaskbarId = 1160;
    static constexpr int kSystemTrayId = 1159;
    static constexpr int kBothId = 1158;
    static constexpr int kUseToolTipsId = 1157;
    static constexpr int kTrayIconFlashId = 1161;
    static constexpr int kAskForOverwriteId = 1171;
    static constexpr int kCheckFreeSpaceId = 1030;

    explicit COptionsPropertyPage1(CSettings* settings, MessageBoxes& boxes,
                                   QWidget* parent = nullptr);

private:
    int askForOverwrite_ = 0;
    int useToolTips_ = 0;
    int viewTapewiseIn_ = 0;
    int trayIconFlash_ = 0;
    int checkFreeSpace_ = 0;
};

}  // namespace tw
