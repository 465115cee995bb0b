#include "ui/QtMessageBoxes.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QThread>

namespace tw {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

// Chooses the buttons together with the answers for Enter and Escape: YesNo, for example, gives
// Yes on Enter and No on Escape. The Ok set leaves the switch and gets Ok for all three fields, so
// it too has an escape button.
ButtonSet ToQt(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
        case MsgButtons::Ok:
            break;
        case MsgButtons::OkCancel:
            return {B::Ok | B::Cancel, B::Ok, B::Cancel};
        case MsgButtons::YesNo:
            return {B::Yes | B::No, B::Yes, B::No};
        case MsgButtons::YesNoCancel:
            return {B::Yes | B::No | B::Cancel, B::Yes, B::Cancel};
        case MsgButtons::RetryCancel:
            return {B::Retry | B::Cancel, B::Retry, B::Cancel};
    }
    return {B::Ok, B::Ok, B::Ok};
}

MsgAnswer FromQt(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            break;
    }
    return MsgAnswer::Cancel;
}

// A box takes the keyboard as soon as it is on screen, so that Return answers it: a window
// manager that keeps the focus on the owner (the box appeared without a click of the user)
// would otherwise leave the keys with the main window behind it. Queued, so that it also
// runs inside the box's own loop.
void TakeFocusOnceShown(QMessageBox* box) {
    QMetaObject::invokeMethod(
        box,
        [box] {
            box->raise();
            box->activateWindow();
            if (QAbstractButton* button = box->defaultButton()) button->setFocus();
        },
        Qt::QueuedConnection);
}

}  // namespace

// uiContext_ belongs to the thread that creates it, so construction must happen on the
// application's thread for queued alerts to run there.
QtMessageBoxes::QtMessageBoxes(QWidget* parentWindow)
    : parentWindow_(parentWindow), uiContext_(std::make_unique<QObject>()) {
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

// Defined here because unique_ptr needs the complete QObject to delete it, and the header only
// declares that class.
QtMessageBoxes::~QtMessageBoxes() = default;

void QtMessageBoxes::SetParentWindow(QWidget* parentWindow) { parentWindow_ = parentWindow; }

MsgAnswer QtMessageBoxes::Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                              MsgButtons buttons) {
    Q_ASSERT(QThread::currentThread() == uiContext_->thread());
    const ButtonSet set = ToQt(buttons);
    QMessageBox box(ToQt(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    set.buttons, parentWindow_.data());
    box.setDefaultButton(set.defaultButton);
    box.setEscapeButton(set.escapeButton);
    TakeFocusOnceShown(&box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    QMessageBox::StandardButton chosen =
        clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    // Closed without a button (Escape, the close button, or the window went away): the box's
    // escape button, as the user would have got by pressing Escape.
    if (chosen == QMessageBox::NoButton) chosen = set.escapeButton;
    return FromQt(chosen);
}

void QtMessageBoxes::Alert(const std::string& caption, const std::string& text, MsgIcon icon) {
    // Converted here, on the caller's thread; the box itself is made on the user-interface
    // thread, which reads parentWindow_ there.
    QMetaObject::invokeMethod(
        uiContext_.get(),
        [this, caption = QString::fromStdString(caption), text = QString::fromStdString(text),
         qtIcon = ToQt(icon)] {
            auto* box =
                new QMessageBox(qtIcon, caption, text, QMessageBox::Ok, parentWindow_.data());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setDefaultButton(QMessageBox::Ok);
            box->open();
            TakeFocusOnceShown(box);
        },
        Qt::QueuedConnection);
}

}  // namespace tw
