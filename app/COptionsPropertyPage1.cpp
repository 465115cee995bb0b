/*
 * Connects five integer settings with one radio group and four check boxes. The base class decides
 * when each method runs: LoadValues fills the members, DoDataExchange moves them to or from the
 * controls, and StoreValues writes them back.
 */
#include "app/COptionsPropertyPage1.h"

#include <QCheckBox>

#include "app/CSettings.h"
#include "app/DataExchange.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

COptionsPropertyPage1::COptionsPropertyPage1(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kUserInterfacePageId, settings, boxes, parent) {}

int COptionsPropertyPage1::LoadValues(bool wantDefault) {
    if (Settings() == nullptr) {
        // The -1 makes the base class skip RefreshControls, so the controls stay as the template
        // built them.
        return -1;
    }
    LoadInt(item::AskForOverwrite, askForOverwrite_, wantDefault);
    LoadInt(item::UseToolTips, useToolTips_, wantDefault);
    LoadInt(item::ViewTapewiseIn, viewTapewiseIn_, wantDefault);
    LoadInt(item::StstemTrayIconFlash, trayIconFlash_, wantDefault);
    LoadInt(item::CheckFreeSpace, checkFreeSpace_, wantDefault);
    return 0;
}

int COptionsPropertyPage1::StoreValues() {
    if (Settings() == nullptr) {
        return -1;
    }
    StoreInt(item::AskForOverwrite, askForOverwrite_);
    StoreInt(item::UseToolTips, useToolTips_);
    StoreInt(item::ViewTapewiseIn, viewTapewiseIn_);
    StoreInt(item::StstemTrayIconFlash, trayIconFlash_);
    StoreInt(item::CheckFreeSpace, checkFreeSpace_);
    return 0;
}

bool COptionsPropertyPage1::DoDataExchange(DataExchange& dx) {
    // The group is found through its first button, so kTaskbarId must stay first in its run in the
    // template.
    dx.Radio(RadioGroup(kTaskbarId), viewTapewiseIn_);
    dx.Check(ControlAs<QCheckBox>(kUseToolTipsId), useToolTips_);
    dx.Check(ControlAs<QCheckBox>(kTrayIconFlashId), trayIconFlash_);
    dx.Check(ControlAs<QCheckBox>(kAskForOverwriteId), askForOverwrite_);
    dx.Check(ControlAs<QCheckBox>(kCheckFreeSpaceId), checkFreeSpace_);
    // Nothing here is validated, so this page does not hold the sheet back.
    return true;
}

}  // namespace tw
