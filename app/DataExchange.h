#pragma once
// One data exchange between a page's controls and the page's members, in one direction:
// loading shows the members in the controls, saving copies the controls into the members and
// validates what was typed.
//
// A failed validation shows a warning (exclamation icon, product name as caption) through
// the page's MessageBoxes, puts the focus back on the field with its text selected, and
// returns false; the page then stops its exchange, so that later controls are not copied.
// Controls that cannot fail return nothing.
//
// User-interface thread only.

#include <string>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSlider;

namespace tw {

class MessageBoxes;

class DataExchange {
public:
    DataExchange(bool saveAndValidate, MessageBoxes& boxes);

    bool Saving() const { return saving_; }

    // 0 unchecked, any other value checked; saved as 0 or 1.
    void Check(QAbstractButton* box, int& value);
    // The index of the checked button (the group's button ids are their indices). A value
    // that names no button checks none; saving with no button checked keeps the value.
    void Radio(QButtonGroup* group, int& value);
    // The list's selection. A value outside the list selects nothing; saving with nothing
    // selected keeps the value.
    void ListIndex(QComboBox* list, int& value);
    // A trackbar position; the trackbar keeps it inside its range.
    void Slider(QSlider* slider, int& value);
    // The text as it stands. A stored text longer than the field's typing limit is shown
    // whole; MaxChars refuses it when saving.
    void Text(QLineEdit* edit, std::string& value);
    // Saving only: refuses a text of more than maxChars characters.
    bool MaxChars(QLineEdit* edit, const std::string& value, int maxChars);
    // A whole decimal number (blanks around it allowed) from minValue to maxValue.
    bool Int(QLineEdit* edit, int& value, int minValue, int maxValue);

    // The warnings, for tests and for pages with checks of their own.
    static std::string NotAWholeNumberText();
    static std::string OutOfRangeText(int minValue, int maxValue);
    static std::string TooLongText(int maxChars);

private:
    bool Fail(QLineEdit* edit, const std::string& text);

    bool saving_;
    MessageBoxes& boxes_;
};

}  // namespace tw
