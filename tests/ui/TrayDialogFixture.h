#pragma once
// A window built on CTrayIconDialog that records what its hooks receive, with a name field
// and a button like the main window's, and an optional stand-in for a notification area.

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/QtTestHelpers.h"
#include "ui/CTrayIconDialog.h"

namespace tw::test {

class RecordingTrayDialog : public CTrayIconDialog {
public:
    explicit RecordingTrayDialog(bool fakeTray = false) : fakeTray_(fakeTray) {
        resize(300, 160);
        edit = new QLineEdit(this);
        edit->setGeometry(10, 10, 200, 24);
        button = new QPushButton(QStringLiteral("&Record"), this);
        button->setGeometry(10, 50, 80, 24);
    }

    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    RecordingMenuState state;
    std::vector<int> commands;
    std::vector<QString> drops;
    int helps = 0;

protected:
    bool SystemTrayAvailable() const override {
        return fakeTray_ || CTrayIconDialog::SystemTrayAvailable();
    }
    RecordingMenuState PopupMenuState() const override { return state; }
    void OnMenuCommand(int command) override { commands.push_back(command); }
    void OnHelp() override { ++helps; }
    void OnDropFile(const QString& path) override { drops.push_back(path); }

private:
    bool fakeTray_;
};

// What an open popup menu looked like.
struct SeenMenu {
    bool seen = false;
    QPoint pos;
    std::vector<int> commands;
    std::vector<QString> texts;
};

// Watches for the next popup menu, notes it down and then runs `then` on it (by default it
// closes it without a choice). The menu runs its own event loop, so this acts from a timer.
inline void WatchNextMenu(SeenMenu* seen, std::function<void(QMenu*)> then = {}) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, then] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        seen->seen = true;
        seen->pos = menu->pos();
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            seen->commands.push_back(a->data().toInt());
            seen->texts.push_back(a->text());
        }
        if (then)
            then(menu);
        else
            menu->close();
    });
    timer->start();
    // Never leave a menu open for ever when something went wrong: the test then fails on
    // `seen` instead of hanging.
    QTimer::singleShot(10000, timer, [timer] {
        if (auto* menu = QApplication::activePopupWidget()) menu->close();
        timer->deleteLater();
    });
}

inline bool ShowAndActivate(QWidget* w) {
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowExposed(w) &&
           HoldsWithin([w] { return QApplication::activeWindow() == w; });
}

}  // namespace tw::test
