/*
 * Checks which window each kind of message opens and what comes back from it. The calls block in a
 * modal loop, so every test first arms WhenModalAppears, whose timer finds the window, reads it
 * and clicks a button to end the call. What was read is kept in locals and compared afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/AppMessageBoxes.h"
#include "app/CLongMessageDlg.h"

using namespace tw;

namespace {

// Runs `act` on the modal window once it is up (checked from the event loop, no fixed wait).
void WhenModalAppears(std::function<void(QWidget*)> act) {
    // On the heap, because this function returns before the first timeout.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before acting, so that it cannot fire again if the action runs events.
            // Deletion is put off because the timer is still emitting its signal here.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

TEST(AppMessageBoxes, LongTextsGoToTheLongMessageWindowOverTheParent) {
    QWidget window;
    window.show();
    AppMessageBoxes boxes(&window);
    std::string title, text;
    QWidget* parent = nullptr;
    WhenModalAppears([&](QWidget* modal) {
        auto* dlg = qobject_cast<CLongMessageDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle().toStdString();
        text = qobject_cast<QPlainTextEdit*>(dlg->Control(CLongMessageDlg::kTextId))
                   ->toPlainText()
                   .toStdString();
        parent = dlg->parentWidget();
        // Closes the window; without this click ShowLongText would not return.
        qobject_cast<QPushButton*>(dlg->Control(CLongMessageDlg::kOkId))->click();
    });
    boxes.ShowLongText("Tapewise - Incorrect command-line options", "Usage: Tapewise\r\n",
                       MsgIcon::Warning);
    EXPECT_EQ(title, "Tapewise - Incorrect command-line options");
    // The text control gives the line end back as a plain line feed.
    EXPECT_EQ(text, "Usage: Tapewise\n");
    EXPECT_EQ(parent, &window);
}

TEST(AppMessageBoxes, QuestionsAreAskedWithMessageBoxes) {
    AppMessageBoxes boxes;
    std::string text;
    WhenModalAppears([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        // The click ends the box, and Ask must turn that button into its own answer value.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(boxes.Ask("Tapewise", "Replace the file?", MsgIcon::Question, MsgButtons::YesNo),
              MsgAnswer::No);
    EXPECT_EQ(text, "Replace the file?");
}

}  // namespace
