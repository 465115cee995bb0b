#pragma once
// MessageBoxes shown with QMessageBox.
//
// Construct, use Ask() and SetParentWindow(), and destroy on the user-interface thread (the
// thread of the QApplication). Alert() may be called from any thread while the object exists:
// it queues the box to the user-interface thread and returns at once, so a worker never waits
// for that thread; the box appears when the user-interface thread next processes its events.
// Alerts still queued when the object is destroyed are dropped. The owner therefore joins the
// workers that may call Alert() before it destroys this object.
//
// Ask() runs a modal box over the parent window and returns the button chosen; closing the box
// (Escape or the close button) gives Cancel when the set has it, otherwise No, otherwise OK.
// Alert() shows a window-modal OK box over the parent window that does not block anyone and
// deletes itself when closed. Without a parent window the boxes stand on their own.
// ShowLongText() is the interface's default (a plain box).

#include <QPointer>
#include <memory>

#include "platform/prompt/MessageBoxes.h"

class QObject;
class QWidget;

namespace tw {

class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parentWindow = nullptr);
    ~QtMessageBoxes() override;

    QtMessageBoxes(const QtMessageBoxes&) = delete;
    QtMessageBoxes& operator=(const QtMessageBoxes&) = delete;

    // The window the boxes belong to; may be null. User-interface thread only.
    void SetParentWindow(QWidget* parentWindow);

    MsgAnswer Ask(const std::string& caption, const std::string& text, MsgIcon icon,
                  MsgButtons buttons) override;
    void Alert(const std::string& caption, const std::string& text, MsgIcon icon) override;

private:
    // user-interface thread only (Alert reads it inside the queued call, on that thread)
    QPointer<QWidget> parentWindow_;
    // Lives on the user-interface thread: queued alerts run in its thread's event loop.
    std::unique_ptr<QObject> uiContext_;
};

}  // namespace tw
