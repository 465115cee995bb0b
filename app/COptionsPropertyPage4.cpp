/*
 * Edits the split size, the close interval and the separators used in file names, and keeps an
 * example line in step with the controls. Changes to the separators or the order box reach
 * UpdateExample through signals connected in the constructor. Unlike its sibling pages, this one
 * can refuse values: DoDataExchange stops at the first bad field, and the sheet then stays here.
 */
#include "app/COptionsPropertyPage4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/CSettings.h"
#include "app/DataExchange.h"
#include "output/FileNameMarkers.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

COptionsPropertyPage4::COptionsPropertyPage4(CSettings* settings, MessageBoxes& boxes,
                                             QWidget* parent)
    : COptionsPageBase(kFilePageId, settings, boxes, parent) {
    // The base constructor has already built the controls, so they can be looked up and connected
    // here.
    auto* dateSep = ControlAs<QLineEdit>(kDateSepId);
    auto* timeSep = ControlAs<QLineEdit>(kTimeSepId);
    connect(dateSep, &QLineEdit::textChanged, this, &COptionsPropertyPage4::UpdateExample);
    connect(timeSep, &QLineEdit::textChanged, this, &COptionsPropertyPage4::UpdateExample);
    connect(ControlAs<QCheckBox>(kSystemDateOrderId), &QCheckBox::toggled, this,
            &COptionsPropertyPage4::UpdateExample);
}

void COptionsPropertyPage4::SetUpControls() {
    LimitTyping(ControlAs<QLineEdit>(kDateSepId), kMaxSeparatorChars);
    LimitTyping(ControlAs<QLineEdit>(kTimeSepId), kMaxSeparatorChars);
}

// The close interval is always read with false, so pressing Default also drops an unstored edit in
// that field and brings back the recorded number.
int COptionsPropertyPage4::LoadValues(bool wantDefault) {
    if (Settings() == nullptr) {
        return -1;
    }
    LoadText(item::DateSep, dateSep_, wantDefault);
    LoadText(item::TimeSep, timeSep_, wantDefault);
    LoadInt(item::UseSystemDateOrder, useSystemDateOrder_, wantDefault);
    // The Default button leaves the close interval as it is stored.
    LoadInt(item::ClosePeriod, closePeriod_, false);
    LoadInt(item::SplitSizeValue, splitSizeValue_, wantDefault);
    LoadInt(item::SplitSizeUnit, splitSizeUnit_, wantDefault);
    return 0;
}

int COptionsPropertyPage4::StoreValues() {
    if (Settings() == nullptr) {
        return -1;
    }
    StoreText(item::DateSep, dateSep_);
    StoreText(item::TimeSep, timeSep_);
    StoreInt(item::UseSystemDateOrder, useSystemDateOrder_);
    StoreInt(item::ClosePeriod, closePeriod_);
    StoreInt(item::SplitSizeValue, splitSizeValue_);
    StoreInt(item::SplitSizeUnit, splitSizeUnit_);
    return 0;
}

bool COptionsPropertyPage4::DoDataExchange(DataExchange& dx) {
    auto* dateSep = ControlAs<QLineEdit>(kDateSepId);
    auto* timeSep = ControlAs<QLineEdit>(kTimeSepId);
    // A refusal ends the exchange at once: after a bad split size, the separators and the close
    // interval are not copied into their members.
    if (!dx.Int(ControlAs<QLineEdit>(kSplitSizeId), splitSizeValue_, 0, kMaxFieldValue)) {
        return false;
    }
    dx.ListIndex(ControlAs<QComboBox>(kSplitUnitId), splitSizeUnit_);
    dx.Check(ControlAs<QCheckBox>(kSystemDateOrderId), useSystemDateOrder_);
    dx.Text(dateSep, dateSep_);
    // The member already holds the text when its length is checked; after a refusal it is not
    // stored, because OnOk returns first. The check is needed besides LimitTyping, which can leave
    // a longer text whole.
    if (!dx.MaxChars(dateSep, dateSep_, kMaxSeparatorChars)) {
        return false;
    }
    dx.Text(timeSep, timeSep_);
    if (!dx.MaxChars(timeSep, timeSep_, kMaxSeparatorChars)) {
        return false;
    }
    return dx.Int(ControlAs<QLineEdit>(kClosePeriodId), closePeriod_, 0, kMaxFieldValue);
}

int COptionsPropertyPage4::RefreshControls() {
    UpdateData(false);
    // The signals fire only when a control really changes, so loading values equal to those
    // already shown would leave the example unset without this call.
    UpdateExample();
    return 0;
}

void COptionsPropertyPage4::UpdateExample() {
    const std::string dateSep = ControlAs<QLineEdit>(kDateSepId)->text().toStdString();
    const std::string timeSep = ControlAs<QLineEdit>(kTimeSepId)->text().toStdString();
    const bool systemOrder = ControlAs<QCheckBox>(kSystemDateOrderId)->isChecked();
    // ExpandTime works on the result of ExpandDate, so the date is already in place when the time
    // is filled in.
    const std::string example =
        ExpandTime(ExpandDate(kExampleTemplate, dateSep, systemOrder), timeSep);
    ControlAs<QLabel>(kExampleId)->setText(QString::fromStdString(example));
}

}  // namespace tw
