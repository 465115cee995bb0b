#include "ui/CAudioSourceDlg.h"

#include <QComboBox>
#include <QPushButton>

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
    setFixedSize(du.ToPixelsX(273), du.ToPixelsY(46));
    list_ = new QComboBox(this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // The template's height of the list includes its dropped-down part.
    const QRect listRect = rect(31, 17, 161, 62);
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
    const std::uint32_t count = waveIn_.DeviceCount();
    for (std::uint32_t id = 0; id < count; ++id) {
        std::string name;
        if (waveIn_.ProductName(id, &name) == wavein::MMSYSERR_NOERROR)
            list_->addItem(QString::fromStdString(name));
    }
    list_->setCurrentIndex(selection >= 0 && selection < list_->count() ? selection : -1);
}

int CAudioSourceDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CAudioSourceDlg::accept() {
    selection = list_->currentIndex();
    QDialog::accept();
}

}  // namespace tw
