#pragma once
// A codec driver's about box: its long name, version, copyright, licensing and features.
// User-interface thread only.

#include <QDialog>

#include "platform/codec/CodecDriver.h"

class QLabel;

namespace tw::codec {

class DriverAboutDialog : public QDialog {
    Q_OBJECT
public:
    DriverAboutDialog(const DriverDetails& details, QWidget* parent = nullptr);
    QString Text() const;

private:
    QLabel* text_ = nullptr;
};

}  // namespace tw::codec
