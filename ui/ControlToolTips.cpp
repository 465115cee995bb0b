/*
 * Gives a range of numbered controls their tooltips from the string table and lets them be
 * silenced together. Register sets the text on each widget and installs this object as its event
 * filter; eventFilter then drops tooltip requests while active_ is false. Widgets are held through
 * QPointer, so one destroyed after registration is skipped rather than touched.
 */
#include "ui/ControlToolTips.h"

#include <QEvent>
#include <QToolTip>

#include "resources/StringTable.h"

namespace tw {

ControlToolTips::ControlToolTips(QObject* parent) : QObject(parent) {}

ControlToolTips::~ControlToolTips() { Unregister(); }

// Takes the filter off the widgets that still exist; the tooltip texts set on them stay.
void ControlToolTips::Unregister() {
    for (Tool& tool : tools_) {
        if (tool.widget) tool.widget->removeEventFilter(this);
    }
    tools_.clear();
}

void ControlToolTips::Register(const std::function<QWidget*(int id)>& control) {
    Unregister();
    // Walking the ids upwards is what gives RegisteredIds its ascending order.
    for (int id = kFirstId; id <= kLastId; ++id) {
        const std::string& text = LoadString(static_cast<unsigned>(id));
        if (text.empty()) continue;
        QWidget* widget = control(id);
        if (widget == nullptr) continue;
        Tool tool{id, widget, QString::fromStdString(text)};
        widget->setToolTip(tool.text);
        widget->installEventFilter(this);
        tools_.push_back(std::move(tool));
    }
    active_ = true;
}

void ControlToolTips::Register(const std::map<int, QWidget*>& controls) {
    Register([&controls](int id) -> QWidget* {
        const auto it = controls.find(id);
        return it != controls.end() ? it->second : nullptr;
    });
}

void ControlToolTips::SetActive(bool active) {
    active_ = active;
    // The filter stops only new requests, so a tooltip already on screen has to be hidden here.
    if (!active) QToolTip::hideText();
}

std::vector<int> ControlToolTips::RegisteredIds() const {
    std::vector<int> ids;
    for (const Tool& tool : tools_) {
        if (tool.widget) ids.push_back(tool.id);
    }
    return ids;
}

QString ControlToolTips::ToolText(int id) const {
    for (const Tool& tool : tools_) {
        if (tool.id == id && tool.widget) return tool.text;
    }
    return {};
}

bool ControlToolTips::eventFilter(QObject* watched, QEvent* event) {
    // Swallowed only while off; otherwise the widget shows its own tooltip as usual.
    if (!active_ && event->type() == QEvent::ToolTip) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tw
