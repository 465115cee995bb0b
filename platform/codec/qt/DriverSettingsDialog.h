#pragma once
// A codec driver's settings dialog, built from its encoder's user options
// (EncoderOptions.h): a check box for a switch, a list for a choice, a number field for a
// number. OK stores every value in codecs.ini (CodecSettings) for the next stream open.
// User-interface thread only.

#include <QDialog>
#include <vector>

#include "platform/codec/EncoderOptions.h"

namespace tw::codec {

class DriverSettingsDialog : public QDialog {
    Q_OBJECT
public:
    DriverSettingsDialog(const std::string& encoderName, const QString& title,
                         QWidget* parent = nullptr);

    // The field of an option (nullptr when there is none).
    QWidget* Field(const std::string& option) const;
    bool HasOptions() const { return !options_.empty(); }

    // Stores the values shown. False when one could not be written.
    bool Store();

    void accept() override;

private:
    std::string encoderName_;
    std::vector<EncoderOption> options_;
    std::vector<QWidget*> fields_;
    bool stored_ = false;
};

}  // namespace tw::codec
