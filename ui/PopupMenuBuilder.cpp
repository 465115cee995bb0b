/*
 * Turns menu items into a QMenu whose actions carry the command number, then runs the menu and
 * reads that number back from the chosen action.
 */
#include "ui/PopupMenuBuilder.h"

#include <QAction>
#include <QMenu>

namespace tw {

// The caller owns the menu and must destroy it before the parent, because a Qt parent deletes its
// children.
std::unique_ptr<QMenu> BuildPopupMenu(const std::vector<MenuItem>& items, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        action->setData(item.command);
        action->setEnabled(item.enabled);
    }
    return menu;
}

int TrackPopupMenu(QMenu& menu, const QPoint& globalPos) {
    const QAction* chosen = menu.exec(globalPos);
    return chosen != nullptr ? chosen->data().toInt() : kCmdSeparator;
}

}  // namespace tw
