#pragma once
// COptionsPageBase: what the four pages of the options sheet have in common. A page shows
// some items of the settings record in the controls of its dialog template; it holds one
// member per item, moves them between the record and the members (LoadValues, StoreValues)
// and between the members and the controls (data exchange, RefreshControls). The page's
// binding table (app/OptionBinding.h, handed over by Bind) drives all of it.
//
// Life of a page inside one run of the sheet:
//  * OnInitPage, the first time the page is shown: the control set-up (trackbar ranges and
//    typing limits from the table, then the page's own), then LoadValues(current) and, when that
//    succeeded, RefreshControls.
//  * Default button (control 1135): LoadValues(default) and RefreshControls. Defaults reach
//    only the controls; they are stored by a later OK.
//  * OnKillActive, when the page is left or OK is pressed while it shows: the data exchange
//    copies the controls into the members and validates them. A refusal has shown a warning
//    and put the focus on the field; the sheet then stays on the page.
//  * OnOK, for a page that was shown at least once: StoreValues sets every item of the page
//    in the record and writes it to the settings file, item by item.
//
// Without a settings record a page loads and stores nothing and its Default button does
// nothing.
//
// User-interface thread only.

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "app/OptionBinding.h"

class QButtonGroup;
class QLineEdit;

namespace tw {

class CSettings;
class DataExchange;
class MessageBoxes;
struct DialogTemplate;

class COptionsPageBase : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultButtonId = 1135;

    // Builds the page's controls from the dialog template `templateId` (laid out in dialog
    // units of the page's font). `settings` may be null. `boxes` shows the validation
    // warnings and must outlive the page.
    COptionsPageBase(unsigned templateId, CSettings* settings, MessageBoxes& boxes,
                     QWidget* parent = nullptr);
    ~COptionsPageBase() override;

    unsigned TemplateId() const { return templateId_; }
    // The page's caption: its tab title in the sheet.
    QString Title() const;

    // The control with this template id, or null.
    QWidget* Control(int id) const;
    template <class Widget>
    Widget* ControlAs(int id) const {
        return qobject_cast<Widget*>(Control(id));
    }
    // The radio buttons of the group that starts with control `firstId`; their ids in the
    // group are their indices.
    QButtonGroup* RadioGroup(int firstId) const;

    bool WasShown() const { return initialised_; }

    // The sheet's calls (see above). OnInitPage does something only the first time.
    void OnInitPage();
    bool OnKillActive();
    void OnOK();
    void OnDefault();

    // Data exchange over every control of the page: false when a validation refused a value.
    bool UpdateData(bool saveAndValidate);

    // Every item of the table, in table order; 0, or -1 without a settings record.
    virtual int StoreValues();
    // Current values, or the defaults with `wantDefault` (except rows that keep the stored
    // value); 0, or -1 without a settings record.
    virtual int LoadValues(bool wantDefault);
    // The members into the controls, plus the page's own steps. 0.
    virtual int RefreshControls();

protected:
    // The page's binding table; called once, from the page's constructor.
    void Bind(std::vector<OptionBinding> table);

    // The page's own control set-up, after the table's and before its values are first loaded.
    virtual void SetUpControls() {}
    // Exchanges every member with its control; false as soon as a validation refuses.
    virtual bool DoDataExchange(DataExchange& dx);

    CSettings* Settings() const { return settings_; }

    // Typing in `edit` is limited to maxChars characters. A longer text put there by the data
    // exchange stays whole (typing cannot make it longer) until it is shortened.
    static void LimitTyping(QLineEdit* edit, int maxChars);

private:
    void BuildControls(const DialogTemplate& dialog);
    void SetUpBoundControls();
    bool Exchange(DataExchange& dx, const OptionBinding& row);

    // CSettings access for LoadValues and StoreValues.
    void Load(const OptionBinding& row, bool wantDefault) const;
    // Sets the item in memory, then writes it to the settings file.
    void Store(const OptionBinding& row);

    unsigned templateId_;
    CSettings* settings_;
    MessageBoxes& boxes_;
    bool initialised_ = false;
    std::map<int, QWidget*> controls_;
    std::map<int, QButtonGroup*> radioGroups_;
    std::vector<OptionBinding> table_;
    // Indices into table_ in the order of the data exchange.
    std::vector<std::size_t> exchangeOrder_;
};

}  // namespace tw
