#pragma once
// The format chooser, "Sound Selection": Name (the named formats, Save As..., Remove),
// Format (the format tags), Attributes (the formats of the tag), OK and Cancel.
// It starts at the request's name when that exists, else at its format when asked to, else
// at the first name. With onlyRecordable it lists only formats whose capture format the
// request's canRecord accepts. A tag opens at its entry nearest 44,100 Hz stereo 128 kbit/s. OK
// writes the chosen format and name into the request. User-interface thread only.

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/codec/CodecDialogs.h"
#include "platform/codec/NamedFormats.h"

class QComboBox;
class QPushButton;

namespace tw::codec {

class SoundSelectionDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for the name of Save As (nothing: cancelled). Replaceable for tests.
    using NamePrompt =
        std::function<std::optional<QString>(QWidget* parent, const QString& proposal)>;

    SoundSelectionDialog(FormatChooseRequest& request, QWidget* parent = nullptr);

    void SetNamePrompt(NamePrompt prompt) { namePrompt_ = std::move(prompt); }

    // What the dialog shows now.
    QString CurrentName() const;  // empty for "[untitled]"
    // Why the chosen name cannot be recorded (empty when it can). Such names are listed,
    // marked "(cannot be recorded)", so that they can be removed; OK refuses them.
    QString CurrentProblem() const;
    std::optional<FormatRecord> CurrentFormat() const;

    QComboBox* NameBox() const { return nameBox_; }
    QComboBox* TagBox() const { return tagBox_; }
    QComboBox* FormatBox() const { return formatBox_; }
    QPushButton* SaveAsButton() const { return saveAsButton_; }
    QPushButton* RemoveButton() const { return removeButton_; }

    void accept() override;

private:
    void FillNames(const QString& select);
    void FillTags();
    void FillFormats(std::uint16_t tag);
    bool SelectFormat(const FormatRecord& record);
    bool Listed(const FormatRecord& record) const;
    void OnNameChosen(int index);
    void OnTagChosen(int index);
    void OnFormatChosen(int index);
    void SaveAs();
    void RemoveName();

    FormatChooseRequest& request_;
    NamedFormats named_;
    NamePrompt namePrompt_;
    QComboBox* nameBox_ = nullptr;
    QComboBox* tagBox_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    std::vector<FormatRecord> shownFormats_;
    // The device's answers per capture format: many formats share one capture format.
    mutable std::map<std::vector<std::uint8_t>, bool> recordable_;
    std::map<QString, QString> problems_;  // name -> why it cannot be recorded
    bool updating_ = false;
};

}  // namespace tw::codec
