/*
 * Ties five settings items to the page's check boxes and radio group through one binding table;
 * the base class does all loading, exchanging and storing.
 */
#include "app/COptionsPropertyPage1.h"

#include "app/CSettings.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

COptionsPropertyPage1::COptionsPropertyPage1(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kUserInterfacePageId, settings, boxes, parent) {
    using Kind = OptionBinding::Kind;
    // The radio row must name the first button of its group, because RadioGroup finds groups by
    // that id.
    Bind({
        {item::AskForOverwrite, &askForOverwrite_, kAskForOverwriteId, Kind::Check},
        {item::UseToolTips, &useToolTips_, kUseToolTipsId, Kind::Check},
        {item::ViewTapewiseIn, &viewTapewiseIn_, kTaskbarId, Kind::Radio},
        {item::StstemTrayIconFlash, &trayIconFlash_, kTrayIconFlashId, Kind::Check},
        {item::CheckFreeSpace, &checkFreeSpace_, kCheckFreeSpaceId, Kind::Check},
    });
}

}  // namespace tw
