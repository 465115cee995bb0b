/*
 * Lets the user pick a recording device and hands the choice back in selection and deviceName.
 * exec() refills the list through OnInitDialog() before the modal loop starts, and accept() copies
 * the chosen entry back into the two fields. The list and keys_ run in parallel, entry by entry,
 * so they must be filled together.
 */
#include "ui/CAudioSourceDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "ui/DialogFontUnits.h"

namespace tw {

QString CAudioSourceDlg::AnyDeviceText() {
    return QStringLiteral("[") + QString::fromStdString(LoadString(kIdsUseAvailableDevice)) +
           QStringLiteral("]");
}

CAudioSourceDlg::CAudioSourceDlg(wavein::WaveInService& waveIn, QWidget* parent)
    : QDialog(parent), waveIn_(waveIn) {
    setWindowTitle(QStringLiteral("Audio source"));
    const DialogUnits du = DialogUnitsOf(font());
    auto rect = [&](int x, int y, int cx, int cy) {
        const PixelRect p = du.ToPixels(x, y, cx, cy);
        return QRect(p.x, p.y, p.width, p.height);
    };
    // Sizes and positions are in dialog units, converted with the dialog's own font, so the layout
    // scales with that font.
    setFixedSize(du.ToPixelsX(273), du.ToPixelsY(46));
    list_ = new QComboBox(this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // The template's height of the list includes its dropped-down part.
    const QRect listRect = rect(31, 17, 161, 62);
    // Only the position and width of the rectangle are used; the closed box takes the height it
    // asks for itself.
    list_->setGeometry(listRect.x(), listRect.y(), listRect.width(), list_->sizeHint().height());
    ok_->setGeometry(rect(216, 7, 50, 14));
    cancel_->setGeometry(rect(216, 24, 50, 14));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CAudioSourceDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CAudioSourceDlg::reject);
}

QWidget* CAudioSourceDlg::Control(int id) const {
    switch (id) {
        case kListId:
            return list_;
        case kOkId:
            return ok_;
        case kCancelId:
            return cancel_;
        default:
            return nullptr;
    }
}

void CAudioSourceDlg::OnInitDialog() {
    list_->clear();
    list_->addItem(AnyDeviceText());
    // Entry 0 gets an empty key, which keeps keys_ aligned with the list and makes begin() + 1
    // below valid even without devices.
    keys_.assign(1, std::string());
    const std::uint32_t count = waveIn_.DeviceCount();
    for (std::uint32_t id = 0; id < count; ++id) {
        std::string name;
        // A skipped device shifts the later entries: if id 1 of three devices has no readable
        // name, id 2 becomes entry 2, not 3. The index therefore can't be turned back into a
        // device id.
        if (waveIn_.ProductName(id, &name) == wavein::MMSYSERR_NOERROR) {
            std::string key;
            waveIn_.DeviceKey(id, &key);
            list_->addItem(QString::fromStdString(name));
            keys_.push_back(std::move(key));
        }
    }
    int shown = selection >= 0 && selection < list_->count() ? selection : -1;
    // A stored key outranks the stored index, as positions move when devices come and go. A key
    // found at keys_[2] selects entry 2; an unknown key selects nothing, even if the index was in
    // range.
    if (!deviceName.empty()) {
        const auto found = std::find(keys_.begin() + 1, keys_.end(), deviceName);
        shown = found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin());
    }
    list_->setCurrentIndex(shown);
}

int CAudioSourceDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CAudioSourceDlg::accept() {
    const int chosen = list_->currentIndex();
    // With no entry selected the index is -1, and both fields keep their earlier values.
    if (chosen >= 0) {
        selection = chosen;
        if (static_cast<std::size_t>(chosen) < keys_.size()) {
            deviceName = keys_[static_cast<std::size_t>(chosen)];
        }
    }
    QDialog::accept();
}

}  // namespace tw
