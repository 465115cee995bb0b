/*
 * Copies values between Qt controls and a page's variables, in the direction fixed when the object
 * is made. Each method handles one kind of control and tests saving_ to choose the direction.
 * Typed numbers go through ParseWholeNumber and then a range check, and a refused field ends in
 * Fail, whose false result tells the page to stop.
 */
#include "app/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <charconv>
#include <limits>

#include "platform/prompt/MessageBoxes.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace tw {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whole decimal number with an optional sign, blanks around it allowed; nothing else.
bool ParseWholeNumber(const std::string& text, long long& number) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    // std::from_chars takes a leading minus but no plus, so the plus is removed here. Without the
    // second test "+-5" would then be read as -5.
    if (begin < end && text[begin] == '+') {
        ++begin;
        if (begin < end && text[begin] == '-') {
            return false;
        }
    }
    if (begin == end) {
        return false;
    }
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    // Parsing stops at the first character that does not fit, so ptr must have reached the end:
    // "12a" stops at the a and is refused.
    const auto [ptr, error] = std::from_chars(first, last, number);
    // from_chars leaves number unset here. The extreme value makes a 30-digit entry fail the range
    // check in Int, so the user is told the range and not that it is no number.
    if (error == std::errc::result_out_of_range) {
        // All digits, but beyond any range a field can have.
        number = (*first == '-') ? std::numeric_limits<long long>::min()
                                 : std::numeric_limits<long long>::max();
        return ptr == last;
    }
    return error == std::errc() && ptr == last;
}

}  // namespace

DataExchange::DataExchange(bool saveAndValidate, MessageBoxes& boxes)
    : saving_(saveAndValidate), boxes_(boxes) {}

void DataExchange::Check(QAbstractButton* box, int& value) {
    if (saving_) {
        value = box->isChecked() ? 1 : 0;
    } else {
        box->setChecked(value != 0);
    }
}

void DataExchange::Radio(QButtonGroup* group, int& value) {
    if (saving_) {
        // Gives -1 when no button is checked, so the group's buttons need ids from 0 upwards to be
        // saved.
        const int checked = group->checkedId();
        if (checked >= 0) {
            value = checked;
        }
        return;
    }
    // An exclusive group cannot have every button cleared.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(group->id(button) == value);
    }
    group->setExclusive(exclusive);
}

void DataExchange::ListIndex(QComboBox* list, int& value) {
    if (saving_) {
        const int selected = list->currentIndex();
        if (selected >= 0) {
            value = selected;
        }
        return;
    }
    list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}

void DataExchange::Slider(QSlider* slider, int& value) {
    if (saving_) {
        value = slider->value();
    } else {
        // Qt moves the value into the slider's range, so loading 12 into a slider from 0 to 9 and
        // saving again gives 9.
        slider->setValue(value);
    }
}

void DataExchange::Text(QLineEdit* edit, std::string& value) {
    if (saving_) {
        value = edit->text().toStdString();
        return;
    }
    const QString text = QString::fromStdString(value);
    if (text.size() > edit->maxLength()) {
        // setText would cut the text to the typing limit; the validation refuses it instead.
        edit->setMaxLength(static_cast<int>(text.size()));
    }
    edit->setText(text);
}

// Checks the variable and not the field, so Text must have copied it first. The length is in
// UTF-16 units, not bytes: an accented letter such as é counts once though it takes two bytes in
// UTF-8.
bool DataExchange::MaxChars(QLineEdit* edit, const std::string& value, int maxChars) {
    if (!saving_) {
        return true;
    }
    if (QString::fromStdString(value).size() > maxChars) {
        return Fail(edit, TooLongText(maxChars));
    }
    return true;
}

bool DataExchange::Int(QLineEdit* edit, int& value, int minValue, int maxValue) {
    if (!saving_) {
        edit->setText(QString::number(value));
        return true;
    }
    long long number = 0;
    if (!ParseWholeNumber(edit->text().toStdString(), number)) {
        return Fail(edit, NotAWholeNumberText());
    }
    // Compared as long long, before the cast, so that a number too large for int cannot wrap into
    // the range. On either failure value keeps what it had.
    if (number < minValue || number > maxValue) {
        return Fail(edit, OutOfRangeText(minValue, maxValue));
    }
    value = static_cast<int>(number);
    return true;
}

std::string DataExchange::NotAWholeNumberText() { return "Please enter a whole number."; }

std::string DataExchange::OutOfRangeText(int minValue, int maxValue) {
    return "Please enter a whole number from " + std::to_string(minValue) + " to " +
           std::to_string(maxValue) + ".";
}

std::string DataExchange::TooLongText(int maxChars) {
    return "Please enter no more than " + std::to_string(maxChars) + " characters.";
}

// The result is false in every case, so a check can return it directly. The answer from Ask is not
// needed, as OK is the only button.
bool DataExchange::Fail(QLineEdit* edit, const std::string& text) {
    boxes_.Ask(LoadString(kIdsProductName), text, MsgIcon::Warning, MsgButtons::Ok);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

}  // namespace tw
