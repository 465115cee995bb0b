/*
 * Hosts the four option pages in a modal tab dialog and decides when each is initialised,
 * validated and stored. A page is initialised when it first becomes visible, validated when it is
 * left or when OK is pressed, and stored only by OK. One index serves the tabs, the page array and
 * the remembered start page, while activeIndex_ records the page last accepted as current.
 */
#include "app/COptionsPropertySheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/COptionsPropertyPage1.h"
#include "app/COptionsPropertyPage2.h"
#include "app/COptionsPropertyPage3.h"
#include "app/COptionsPropertyPage4.h"
#include "app/CSettings.h"
#include "resources/StringTable.h"

namespace tw {

COptionsPropertySheet::COptionsPropertySheet(CSettings* settings, MessageBoxes& boxes,
                                             InputDeviceList devices, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QString::fromStdString(LoadString(kCaptionId)));
    setModal(true);

    tabs_ = new QTabWidget(this);
    userInterface_ = new COptionsPropertyPage1(settings, boxes);
    file_ = new COptionsPropertyPage4(settings, boxes);
    misc_ = new COptionsPropertyPage2(settings, boxes, std::move(devices));
    advanced_ = new COptionsPropertyPage3(settings, boxes);
    // The order must match the tabs, as both are addressed by the same index. It also gives the
    // saved page number its meaning: 1 is the file page, although its class is
    // COptionsPropertyPage4.
    pages_ = {userInterface_, file_, misc_, advanced_};
    for (COptionsPageBase* page : pages_) {
        // addTab makes the tab widget the parent of the page, which was created without one, so
        // the page is deleted with it.
        tabs_->addTab(page, page->Title());
    }

    okButton_ = new QPushButton(tr("OK"), this);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &COptionsPropertySheet::OnOk);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (settings_ != nullptr) {
        int start = 0;
        settings_->GetInt(item::OptActivePage, start);
        // A number that names no page leaves the first page showing.
        tabs_->setCurrentIndex(start);
    }
    activeIndex_ = tabs_->currentIndex();
    // Connected only after the start page is chosen, so that choice triggers no validation;
    // showEvent initialises the page.
    connect(tabs_, &QTabWidget::currentChanged, this, &COptionsPropertySheet::OnCurrentChanged);
}

COptionsPropertySheet::~COptionsPropertySheet() = default;

int COptionsPropertySheet::DoModal() { return exec() == QDialog::Accepted ? kIdOk : kIdCancel; }

int COptionsPropertySheet::Result() const {
    return result() == QDialog::Accepted ? kIdOk : kIdCancel;
}

COptionsPageBase* COptionsPropertySheet::Page(int index) const {
    return index >= 0 && index < kPageCount ? pages_[index] : nullptr;
}

int COptionsPropertySheet::ActiveIndex() const { return tabs_->currentIndex(); }

bool COptionsPropertySheet::SetActivePage(int index) {
    if (Page(index) == nullptr) {
        return false;
    }
    tabs_->setCurrentIndex(index);
    // OnCurrentChanged may have gone back to the old page after a refusal, so the index is
    // compared once more.
    return tabs_->currentIndex() == index;
}

void COptionsPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again is harmless, since OnInitPage acts only once per page.
    pages_[tabs_->currentIndex()]->OnInitPage();
}

void COptionsPropertySheet::OnCurrentChanged(int index) {
    if (switching_) {
        return;
    }
    // The tab widget has already switched; go back to the page being left while it is
    // validated, so that a warning shows over that page and the sheet stays there.
    const int leaving = activeIndex_;
    // Each setCurrentIndex below can emit currentChanged and re-enter this method; the flag makes
    // those calls return at once. Going from 0 to 2, the tabs return to 0, page 0 is validated,
    // and then 2 is selected; a refusal leaves both the tab and activeIndex_ at 0.
    switching_ = true;
    tabs_->setCurrentIndex(leaving);
    const bool accepted = !pages_[leaving]->WasShown() || pages_[leaving]->OnKillActive();
    if (accepted) {
        tabs_->setCurrentIndex(index);
        activeIndex_ = index;
    }
    switching_ = false;
    // While the sheet is hidden, initialisation is left to showEvent.
    if (accepted && isVisible()) {
        pages_[index]->OnInitPage();
    }
}

void COptionsPropertySheet::OnOk() {
    COptionsPageBase* active = pages_[tabs_->currentIndex()];
    // Only the current page needs validating, because the other shown pages passed OnKillActive
    // when they were left.
    if (active->WasShown() && !active->OnKillActive()) {
        return;
    }
    for (COptionsPageBase* page : pages_) {
        page->OnOK();
    }
    accept();
}

// Both accept and reject end here, so the last tab is remembered even after Cancel.
void COptionsPropertySheet::done(int result) {
    if (settings_ != nullptr) {
        settings_->SetInt(item::OptActivePage, tabs_->currentIndex());
        settings_->SaveItem(item::OptActivePage);
    }
    QDialog::done(result);
}

}  // namespace tw
