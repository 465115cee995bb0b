#pragma once
// The "Audio source" window (template 114): a drop-down list of the recording devices and
// OK / Cancel. Entry 0 is "[Use available device]" (the system's default input); then one
// entry per input device in device order, named by its product name; a device whose name
// cannot be read gets no entry. The chosen entry's index is what the RecordingDevice
// setting stores (0 any device, n the n-th listed device) and its device key what
// RecordingDeviceName stores. OK with no entry selected (the stored device is not connected)
// keeps both as they were.
// User-interface thread only.

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wavein/WaveIn.h"

class QComboBox;
class QPushButton;

namespace tw {

class CAudioSourceDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 114;
    static constexpr int kListId = 1185;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    CAudioSourceDlg(wavein::WaveInService& waveIn, QWidget* parent = nullptr);

    // The entry selected when the window opens (-1: none), and after OK the one chosen.
    int selection = -1;
    // The device key of the chosen device: when not empty at the open, it decides which entry
    // is selected (none when no device has it); after OK the chosen entry's key ("" for
    // entry 0).
    std::string deviceName;

    // Fills the list and selects `selection`; exec() does this when the window opens.
    void OnInitDialog();

    QComboBox* List() const { return list_; }
    QWidget* Control(int id) const;

    // The text of entry 0.
    static QString AnyDeviceText();

    int exec() override;
    void accept() override;

private:
    wavein::WaveInService& waveIn_;
    std::vector<std::string> keys_;  // of each entry
    QComboBox* list_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace tw
