#include "platform/codec/qt/QtCodecDialogs.h"

#include <QApplication>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/qt/DriverAboutDialog.h"
#include "platform/codec/qt/DriverSettingsDialog.h"
#include "platform/codec/qt/SoundSelectionDialog.h"

namespace tw::codec {

int QtCodecDialogs::ChooseFormat(FormatChooseRequest& request) {
    if (CodecManager::Instance().Tags().empty()) return kErrNoDriver;
    SoundSelectionDialog dialog(request, parent_);
    return dialog.exec() == QDialog::Accepted ? kOk : kErrCanceled;
}

int QtCodecDialogs::ShowAbout(int driverId) {
    DriverDetails details;
    if (int r = CodecManager::Instance().GetDriverDetails(driverId, details); r != kOk) return r;
    QWidget* modal = QApplication::activeModalWidget();
    DriverAboutDialog dialog(details, modal != nullptr ? modal : parent_);
    dialog.exec();
    return kOk;
}

int QtCodecDialogs::Configure(int driverId) {
    DriverDetails details;
    if (CodecManager::Instance().GetDriverDetails(driverId, details) != kOk || !details.hasSettings)
        return 0;
    DriverSettingsDialog dialog(details.shortName, QString::fromStdString(details.longName),
                                nullptr);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace tw::codec
