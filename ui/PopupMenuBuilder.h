#pragma once
// Builds a QMenu from the items of a popup menu (ui/PopupMenus.h). Each action carries its
// command number as its data (QAction::data().toInt()); separators are QMenu separators.
// User-interface thread only.

#include <QPoint>
#include <memory>
#include <vector>

#include "ui/PopupMenus.h"

class QMenu;
class QWidget;

namespace tw {

std::unique_ptr<QMenu> BuildPopupMenu(const std::vector<MenuItem>& items, QWidget* parent);

// Runs the menu at the screen point until the user chooses or dismisses it; the chosen
// command, or kCmdSeparator (0) when nothing was chosen.
int TrackPopupMenu(QMenu& menu, const QPoint& globalPos);

}  // namespace tw
