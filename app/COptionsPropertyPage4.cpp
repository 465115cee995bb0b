/*
 * Binds the file options and keeps an example of the expanded date and time markers up to date.
 * UpdateExample reads the controls rather than the members, so it can run on each edit, before any
 * exchange has taken place.
 */
#include "app/COptionsPropertyPage4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/CSettings.h"
#include "output/FileNameMarkers.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

// The last number in a row is its exchange step, so validation meets the splitting size first and
// the close interval last, whatever the table order. With several bad fields, the first in that
// order gets the warning.
COptionsPropertyPage4::COptionsPropertyPage4(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kFilePageId, settings, boxes, parent) {
    using Kind = OptionBinding::Kind;
    using OnDefault = OptionBinding::OnDefault;
    // The exchange goes from the splitting size down to the close interval, as on the page.
    Bind({
        {item::DateSep, &dateSep_, kDateSepId, Kind::Text, kMaxSeparatorChars, OnDefault::Reset, 3},
        {item::TimeSep, &timeSep_, kTimeSepId, Kind::Text, kMaxSeparatorChars, OnDefault::Reset, 4},
        {item::UseSystemDateOrder, &useSystemDateOrder_, kSystemDateOrderId, Kind::Check, 0,
         OnDefault::Reset, 2},
        // The Default button leaves the close interval as it is stored.
        {item::ClosePeriod, &closePeriodBuffers_, kClosePeriodId, Kind::Number, kMaxFieldValue,
         OnDefault::KeepStored, 5},
        {item::SplitSizeValue, &splitSizeValue_, kSplitSizeId, Kind::Number, kMaxFieldValue,
         OnDefault::Reset, 0},
        {item::SplitSizeUnit, &splitSizeUnit_, kSplitUnitId, Kind::List, 0, OnDefault::Reset, 1},
    });
    // The base constructor has already created the controls, so they can be connected here, before
    // the page is first shown.
    auto* dateSep = ControlAs<QLineEdit>(kDateSepId);
    auto* timeSep = ControlAs<QLineEdit>(kTimeSepId);
    connect(dateSep, &QLineEdit::textChanged, this, &COptionsPropertyPage4::UpdateExample);
    connect(timeSep, &QLineEdit::textChanged, this, &COptionsPropertyPage4::UpdateExample);
    connect(ControlAs<QCheckBox>(kSystemDateOrderId), &QCheckBox::toggled, this,
            &COptionsPropertyPage4::UpdateExample);
}

int COptionsPropertyPage4::RefreshControls() {
    UpdateData(false);
    // Setting a control to the value it already has emits no signal, so the example is recomputed
    // here in any case.
    UpdateExample();
    return 0;
}

void COptionsPropertyPage4::UpdateExample() {
    const std::string dateSep = ControlAs<QLineEdit>(kDateSepId)->text().toStdString();
    const std::string timeSep = ControlAs<QLineEdit>(kTimeSepId)->text().toStdString();
    const bool systemOrder = ControlAs<QCheckBox>(kSystemDateOrderId)->isChecked();
    // The date marker is expanded first, and its result is the template for the time marker.
    const std::string example =
        ExpandTime(ExpandDate(kExampleTemplate, dateSep, systemOrder), timeSep);
    ControlAs<QLabel>(kExampleId)->setText(QString::fromStdString(example));
}

}  // namespace tw
