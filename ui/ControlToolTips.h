#pragma once
// The main window's tooltips: one per control, its text the string whose number is the
// control's id. Registered once at start-up for the ids 1000 to 1027 that have a non-empty
// string and a control (strings 1003, 1011 and 1012 are empty, so they give none); switched on
// or off as a whole afterwards (the UseToolTips setting). While off, the tools stay
// registered and their texts stay on the widgets; the tooltip requests are swallowed, so no
// tooltip appears and switching on again needs no new registration.
// User-interface thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace tw {

class ControlToolTips : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstId = 1000;
    static constexpr int kLastId = 1027;

    explicit ControlToolTips(QObject* parent = nullptr);
    ~ControlToolTips() override;

    // Registers the controls that `control(id)` finds (null for none) for every id from 1000
    // to 1027 whose string is not empty. Replaces an earlier registration. Starts active.
    void Register(const std::function<QWidget*(int id)>& control);
    // The same from an id -> widget map.
    void Register(const std::map<int, QWidget*>& controls);

    void SetActive(bool active);
    bool Active() const { return active_; }

    // The registered ids in ascending order, and the text of one (empty when not registered).
    std::vector<int> RegisteredIds() const;
    QString ToolText(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        int id;
        QPointer<QWidget> widget;
        QString text;
    };
    void Unregister();

    std::vector<Tool> tools_;
    bool active_ = true;
};

}  // namespace tw
