#pragma once
// One row of an options page's binding table: which settings item a page member holds,
// which control shows it and how the two are exchanged. A page lists each of its fields
// once, in this form; loading, storing, control set-up and the data exchange all follow
// the table.
//
// The table's order is the order in which the items are read from and written to the
// settings record (a key missing from the settings file is added in that order). The data
// exchange visits the rows by `exchangeStep` (rows with the same step in table order): a
// refusal stops it, so the step decides which field a refusal names first.

#include <string>
#include <variant>

namespace tw {

struct OptionBinding {
    enum class Kind {
        Check,   // check box; the member is 0 or 1
        Radio,   // radio group that starts with the control; the member is the button index
        List,    // drop-down list; the member is the selected index
        Slider,  // trackbar from 0 to `limit`, in steps of one
        Text,    // line of text; with a `limit`, typing stops there and longer texts are refused
        Number,  // whole number from 0 to `limit`, typed as text
    };
    enum class OnDefault {
        Reset,       // the Default button shows the item's default
        KeepStored,  // the Default button shows the item as it is stored
    };

    // The control id of an item the page keeps in the settings only, with no control of its
    // own (it follows another row's control): loaded and stored, never exchanged.
    static constexpr int kNoControl = 0;

    int item;
    std::variant<int*, std::string*> member;
    int controlId;
    Kind kind;
    int limit = 0;
    OnDefault onDefault = OnDefault::Reset;
    int exchangeStep = 0;
};

}  // namespace tw
