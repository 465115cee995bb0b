#pragma once
// The Qt windows of the codec manager behind the CodecDialogs interface, run modally.
// User-interface thread only.

#include "platform/codec/CodecDialogs.h"

class QWidget;

namespace tw::codec {

class QtCodecDialogs final : public CodecDialogs {
public:
    // parent: the window the chooser and the about box open over (null: none). It must
    // outlive this object.
    explicit QtCodecDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    int ChooseFormat(FormatChooseRequest& request) override;
    // Over the modal window on screen when there is one (the driver details), else over
    // the parent.
    int ShowAbout(int driverId) override;
    // The settings dialog has no parent window.
    int Configure(int driverId) override;

private:
    QWidget* parent_;
};

}  // namespace tw::codec
