/*
 * Formats a driver's details into one selectable label above an OK button; Text returns what the
 * label shows.
 */
#include "platform/codec/qt/DriverAboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tw::codec {

DriverAboutDialog::DriverAboutDialog(const DriverDetails& d, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About %1").arg(QString::fromStdString(d.shortName)));
    // The version packs three numbers: 0x03640002 shows as 3.100.2, from the top 8 bits, the next
    // 8 and the low 16. The last three texts go in through one arg call, so a "%" sequence inside
    // one is not replaced by another.
    const QString text =
        QStringLiteral("%1\nVersion %2.%3.%4\n\n%5\n%6\n\n%7")
            .arg(QString::fromStdString(d.longName))
            .arg(d.version >> 24)
            .arg((d.version >> 16) & 0xFF)
            .arg(d.version & 0xFFFF)
            .arg(QString::fromStdString(d.copyright), QString::fromStdString(d.licensing),
                 QString::fromStdString(d.features));
    text_ = new QLabel(text, this);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
}

QString DriverAboutDialog::Text() const { return text_->text(); }

}  // namespace tw::codec
