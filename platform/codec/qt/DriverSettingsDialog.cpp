/*
 * Builds one input widget per encoder option, filled from the stored settings, and writes them
 * back on OK. The constructor fills options_ and fields_ in step, and Field and Store rely on
 * equal indexes in both. Control passes from the OK button to accept, which calls Store and closes
 * the dialog only if that succeeds. Cancel writes nothing.
 */
#include "platform/codec/qt/DriverSettingsDialog.h"

#include "platform/codec/CodecSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace tw::codec {

DriverSettingsDialog::DriverSettingsDialog(const std::string& encoderName, const QString& title,
                                           QWidget* parent)
    : QDialog(parent), encoderName_(encoderName) {
    setWindowTitle(title);
    // An unknown encoder leaves options_ empty: the dialog then has only its buttons, and
    // HasOptions returns false.
    if (const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str()))
        options_ = UserOptions(*encoder);
    auto* form = new QFormLayout;
    const CodecSettings& settings = CodecSettings::Instance();
    for (const EncoderOption& o : options_) {
        const std::int64_t value = settings.Value(encoderName, o.name).value_or(o.defaultValue);
        QString label = QString::fromStdString(o.description);
        if (!label.isEmpty()) label[0] = label[0].toUpper();
        QWidget* field = nullptr;
        switch (o.kind) {
            case EncoderOption::Kind::Bool: {
                auto* box = new QCheckBox(label, this);
                box->setChecked(value != 0);
                // The check box carries its own label, so the row gets none.
                form->addRow(box);
                field = box;
                break;
            }
            case EncoderOption::Kind::Choice: {
                auto* list = new QComboBox(this);
                for (const auto& [text, v] : o.choices) {
                    // Stored as qlonglong to match the toLongLong in Store, because std::int64_t
                    // can be a different type of the same width.
                    list->addItem(QString::fromStdString(text), QVariant::fromValue<qlonglong>(v));
                    // If no choice equals the value, the list stays on its first entry, and OK
                    // would store that one.
                    if (v == value) list->setCurrentIndex(list->count() - 1);
                }
                form->addRow(label + QLatin1Char(':'), list);
                field = list;
                break;
            }
            case EncoderOption::Kind::Int: {
                auto* number = new QSpinBox(this);
                // A spin box holds an int, so 64-bit limits are clamped: a maximum of 4294967295
                // becomes 2147483647. The range has to come before the value, since the default
                // range of 0 to 99 would turn 128 into 99.
                number->setRange(int(std::max<std::int64_t>(o.minimum, INT_MIN)),
                                 int(std::min<std::int64_t>(o.maximum, INT_MAX)));
                number->setValue(int(value));
                form->addRow(label + QLatin1Char(':'), number);
                field = number;
                break;
            }
        }
        field->setObjectName(QString::fromStdString(o.name));
        // Every option must add exactly one field here, or the indexes of the two vectors drift
        // apart.
        fields_.push_back(field);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DriverSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QWidget* DriverSettingsDialog::Field(const std::string& option) const {
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].name == option) return fields_[i];
    return nullptr;
}

bool DriverSettingsDialog::Store() {
    bool ok = true;
    CodecSettings& settings = CodecSettings::Instance();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        std::int64_t value = 0;
        // The widget's type, not the option's kind, decides how the value is read.
        if (auto* box = qobject_cast<QCheckBox*>(fields_[i]))
            value = box->isChecked() ? 1 : 0;
        else if (auto* list = qobject_cast<QComboBox*>(fields_[i]))
            value = list->currentData().toLongLong();
        else if (auto* number = qobject_cast<QSpinBox*>(fields_[i]))
            value = number->value();
        // SetValue stands before "&& ok" so that it still runs after an earlier failure: the
        // remaining options are stored, and the result stays false.
        ok = settings.SetValue(encoderName_, options_[i].name, value) && ok;
    }
    return ok;
}

// On failure the dialog stays open with the user's input, so OK can be tried again or the dialog
// cancelled. Values that were written before or after the failing one remain stored.
void DriverSettingsDialog::accept() {
    if (!Store()) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("The settings could not be stored in %1.")
                .arg(QString::fromStdString(CodecSettings::Instance().FilePath())));
        return;
    }
    QDialog::accept();
}

}  // namespace tw::codec
