/*
 * Builds a modal window that shows a codec driver's details and can open the driver's own about
 * box. The static entry first reads the details silently and creates the window only if that
 * succeeds; the constructor then reads them again, this time with errors reported, and fills the
 * text box. The service pointer is borrowed, not owned, so it must outlive the window.
 */
#include "formats/qt/CDriverDetailsDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "formats/COutputFormat.h"
#include "formats/DriverDetailsText.h"

namespace tw {

CDriverDetailsDlg::CDriverDetailsDlg(COutputFormat* thread) : QDialog(nullptr), thread_(thread) {
    setWindowTitle(QStringLiteral("Codec Details"));
    icon_ = new QLabel(this);
    icon_->setObjectName(QString::number(kIconId));
    // Icon 128 is the program's own icon; the drivers bring none.
    QIcon programIcon = QApplication::windowIcon();
    if (programIcon.isNull()) programIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    icon_->setPixmap(programIcon.pixmap(32, 32));
    textBox_ = new QPlainTextEdit(this);
    textBox_->setObjectName(QString::number(kTextId));
    textBox_->setReadOnly(true);
    textBox_->setMinimumSize(360, 140);
    about_ = new QPushButton(QStringLiteral("&About this driver"), this);
    about_->setObjectName(QString::number(kAboutId));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QString::number(kOkId));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QString::number(kCancelId));
    // Hidden but still connected to reject, so Control(kCancelId) returns a working button.
    cancel_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(icon_, 0, Qt::AlignTop);
    top->addWidget(textBox_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(about_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(about_, &QPushButton::clicked, this, &CDriverDetailsDlg::OnAbout);

    // A failure here is reported; the window then stays empty.
    codec::DriverDetails details;
    if (thread_ && thread_->GetDriverDetails(details, false) == 0) {
        text_ = QString::fromStdString(DriverDetailsText(details));
        // Only the copy for the text box gets plain LF line ends; text_ keeps CR LF, which
        // DetailsText() promises its callers.
        QString shown = text_;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        textBox_->setPlainText(shown);
    }
    // Called with true here to set the button's state and with false in OnAbout on a click.
    // Without a service the button stays disabled.
    about_->setEnabled(thread_ && thread_->DriverAbout(true) == 0);
}

int CDriverDetailsDlg::ShowDriverDetails(COutputFormat* thread) {
    codec::DriverDetails details;
    if (!thread || thread->GetDriverDetails(details, true) != 0) return kCancelId;
    CDriverDetailsDlg dialog(thread);
    // exec() blocks until the window closes, so a dialog on the stack is enough. Escape or the
    // title bar's close button rejects, which gives kCancelId, the same value as when no window
    // was shown.
    return dialog.exec() == QDialog::Accepted ? kOkId : kCancelId;
}

QWidget* CDriverDetailsDlg::Control(int id) const {
    switch (id) {
        case kIconId:
            return icon_;
        case kTextId:
            return textBox_;
        case kAboutId:
            return about_;
        case kOkId:
            return ok_;
        case kCancelId:
            return cancel_;
        default:
            return nullptr;
    }
}

void CDriverDetailsDlg::OnAbout() {
    if (thread_) thread_->DriverAbout(false);
}

}  // namespace tw
