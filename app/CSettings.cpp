/*
 * Keeps the settings in memory and moves them to and from a profile store. A fixed table gives
 * each item its section, key, kind, default and range, and the item number indexes both that table
 * and the array of current values. Construction loads the items and counts the run; after that the
 * setters change memory only, until SaveItem or SaveAll turns values into text through StoredForm.
 * A record has no value here: ReadStruct and WriteStruct lend the caller's buffer for one call.
 */
#include "app/CSettings.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/profile/HexRecord.h"
#include "platform/profile/ProfileFile.h"

namespace tw {
namespace {

using Kind = CSettings::Kind;

// Indexed by the Section enumerators below, so both lists must keep the same order; swapping two
// names here would send items to another section of the file.
constexpr const char* kSections[] = {"FileFormat", "Priority", "Others"};
enum Section { FileFormat, Priority, Others };

// The largest int, so that -kAny - 1 is the smallest, reached without overflow. A number item with
// both limits left at these values is never corrected.
constexpr int kAny = std::numeric_limits<int>::max();

struct ItemSpec {
    Section section;
    const char* key;
    Kind kind;
    int defaultValue;
    const char* defaultText;
    // Number items: the values the options sheet (or the control that changes the item) can
    // give; a stored value outside them reads as the default. kAny: every value.
    int minValue = -kAny - 1;
    int maxValue = kAny;
};

// In item order (SettingsItems.h).
constexpr ItemSpec kItems[] = {
    {FileFormat, "WAVEFORMATEX_EXT", Kind::Record, 0, ""},
    {FileFormat, "OutFormatName", Kind::Text, 0, ""},
    {FileFormat, "FileExtension", Kind::Number, 0, "", 0, 1},
    {FileFormat, "FileName", Kind::Text, 0, "out *d *t.wav"},
    {Priority, "Process", Kind::Number, 1, "", 0, 2},
    {Priority, "ConversionThread", Kind::Number, 0, "", 0, 2},
    {Priority, "RecordingThread", Kind::Number, 0, "", 0, 2},
    {Priority, "UserIntThread", Kind::Number, 0, "", 0, 2},
    {Others, "ShowAllFormats", Kind::Number, 0, "", 0, 1},
    {Others, "QuickConvMode", Kind::Flag, 0, ""},
    {Others, "UseToolTips", Kind::Flag, 1, ""},
    {Others, "ViewTapewiseIn", Kind::Number, 1, "", 0, 2},
    {Others, "StstemTrayIconFlash", Kind::Flag, 1, ""},
    {Others, "EnableOscilloscope", Kind::Flag, 1, ""},
    {Others, "DateSep", Kind::Text, 0, "-"},
    {Others, "TimeSep", Kind::Text, 0, "-"},
    {Others, "OptActivePage", Kind::Number, 0, "", 0, 3},
    {Others, "TotalBuffTime", Kind::Number, 5, "", 0, 9},
    {Others, "UseSystemDateOrder", Kind::Flag, 0, ""},
    {Others, "RunCounter", Kind::Number, 0, ""},
    {Others, "AskForOverwrite", Kind::Flag, 1, ""},
    {Others, "RecordingDevice", Kind::Number, 0, ""},
    {Others, "RecordingSource", Kind::Number, 0, ""},
    {Others, "BeReadyTime", Kind::Number, 5, "", 0, 9},
    {Others, "ClosePeriod", Kind::Number, 0, "", 0, 32767},
    {Others, "SplitSizeValue", Kind::Number, 0, "", 0, 32767},
    {Others, "SplitSizeUnit", Kind::Number, 0, "", 0, 4},
    {Others, "CheckFreeSpace", Kind::Flag, 1, ""},
    // The volume control of a Linux desktop, opened on its input devices page.
    {Others, "MixerPath", Kind::Text, 0, "pavucontrol"},
    {Others, "MixerArg", Kind::Text, 0, "--tab=4"},
    {FileFormat, "InpFileName", Kind::Text, 0, "input_file.wav"},
    // The chosen input by a name that does not change when devices come and go; empty for
    // settings from before it was kept, where RecordingDevice alone decides.
    {Others, "RecordingDeviceName", Kind::Text, 0, ""},
};
// Stops the build when a row is added or dropped without item::Count following. It cannot see two
// rows in the wrong order, which would give two items each other's key and kind.
static_assert(std::size(kItems) == CSettings::kItemCount);

bool Valid(int item) { return item >= 0 && item < CSettings::kItemCount; }
bool IsInt(Kind kind) { return kind == Kind::Flag || kind == Kind::Number; }

}  // namespace

// path_ is declared before store_ and so is initialised first; that is why ProfileFile can be
// given path_ after the parameter has been moved from.
CSettings::CSettings(std::string settingsPath)
    : path_(std::move(settingsPath)), store_(std::make_unique<ProfileFile>(path_)) {
    // What an earlier run left when it was killed in the middle of a write.
    RemoveStaleTemporaries(path_);
    Start();
}

CSettings::CSettings(std::unique_ptr<ProfileStore> store) : store_(std::move(store)) { Start(); }

void CSettings::Start() {
    for (int i = 0; i < kItemCount; ++i) {
        items_[i].value = kItems[i].defaultValue;
        items_[i].text = kItems[i].defaultText;
    }
    // Has to come before the count, which builds on the stored number: RunCounter=7 in the file
    // becomes 8, and a missing key gives 1.
    LoadAll();
    int& runs = items_[item::RunCounter].value;
    if (runs < kAny) runs += 1;  // stays at the top instead of overflowing
    SaveItem(item::RunCounter);
}

const char* CSettings::Key(int item) { return Valid(item) ? kItems[item].key : nullptr; }

const char* CSettings::Section(int item) {
    return Valid(item) ? kSections[kItems[item].section] : nullptr;
}

std::pair<int, int> CSettings::RangeOf(int item) {
    if (!Valid(item)) return {-kAny - 1, kAny};
    return {kItems[item].minValue, kItems[item].maxValue};
}

std::string CSettings::Describe(const Correction& correction) {
    const auto [low, high] = RangeOf(correction.item);
    std::string text = std::string("The settings file holds ") + Key(correction.item) + "=" +
                       std::to_string(correction.stored);
    text += high == kAny ? ", below " + std::to_string(low)
                         : ", outside " + std::to_string(low) + " to " + std::to_string(high);
    text += "; " + std::to_string(correction.used) + " is used instead.";
    return text;
}

CSettings::Kind CSettings::KindOf(int item) {
    return Valid(item) ? kItems[item].kind : Kind::Number;
}

int CSettings::GetInt(int item, int& value, bool wantDefault) const {
    if (!Valid(item) || !IsInt(kItems[item].kind)) return -1;
    const int v = wantDefault ? kItems[item].defaultValue : items_[item].value;
    value = kItems[item].kind == Kind::Flag ? (v & 1) : v;
    return 0;
}

// Number items are not checked against their range here. TotalBuffTime set to 12 stays 12 in
// memory and is saved as 12, but the next load finds it above 9, goes back to 5 and records a
// correction.
int CSettings::SetInt(int item, int value) {
    if (!Valid(item) || !IsInt(kItems[item].kind)) return -1;
    items_[item].value = kItems[item].kind == Kind::Flag ? (value & 1) : value;
    return 0;
}

int CSettings::GetString(int item, std::string& text, bool wantDefault) const {
    if (!Valid(item) || kItems[item].kind != Kind::Text) return -1;
    text = wantDefault ? std::string(kItems[item].defaultText) : items_[item].text;
    return 0;
}

int CSettings::SetString(int item, std::string_view text) {
    if (!Valid(item) || kItems[item].kind != Kind::Text) return -1;
    items_[item].text = TruncateUtf8(text, kMaxTextBytes);
    return 0;
}

// Indexes the table unchecked: LoadAll and ReadStruct pass only valid numbers. The result is -1
// just for a record item with no buffer attached, which is how LoadAll passes over it.
int CSettings::LoadItem(int item) {
    const ItemSpec& spec = kItems[item];
    Item& it = items_[item];
    const char* section = kSections[spec.section];
    switch (spec.kind) {
        case Kind::Flag:
            it.value = store_->GetInt(section, spec.key, spec.defaultValue) & 1;
            break;
        case Kind::Number: {
            const int stored = store_->GetInt(section, spec.key, spec.defaultValue);
            it.value = stored;
            // Both limits are allowed values: for TotalBuffTime a stored 9 is kept and a 10
            // becomes 5. The file is not changed here, so it keeps the 10 until the item is saved.
            if (stored < spec.minValue || stored > spec.maxValue) {
                it.value = spec.defaultValue;
                corrections_.push_back({item, stored, spec.defaultValue});
            }
            break;
        }
        case Kind::Text:
            it.text = store_->GetString(section, spec.key, spec.defaultText, kMaxTextBytes);
            break;
        case Kind::Record:
            if (it.buffer == nullptr) return -1;
            store_->GetStruct(section, spec.key, it.buffer, it.bufferSize);
            break;
    }
    return 0;
}

// SaveItem and SaveAll both take their text from here, so an item has the same form either way.
// nullopt means there is nothing to write, unlike an empty text, which is written.
std::optional<std::string> CSettings::StoredForm(int item) const {
    const Item& it = items_[item];
    switch (kItems[item].kind) {
        case Kind::Flag:
            return (it.value & 1) ? "1" : "0";
        case Kind::Number:
            return std::to_string(it.value);
        case Kind::Text:
            return it.text;
        case Kind::Record:
            if (it.buffer == nullptr) return std::nullopt;
            return EncodeHexRecord(it.buffer, it.bufferSize);
    }
    return std::nullopt;
}

int CSettings::SaveItem(int item) {
    if (!Valid(item)) return -1;
    const auto stored = StoredForm(item);
    if (!stored) return -1;
    store_->WriteText(kSections[kItems[item].section], kItems[item].key, *stored);
    return 0;
}

int CSettings::ReadStruct(int item, void* buffer, std::size_t size) {
    if (!Valid(item) || kItems[item].kind != Kind::Record) return -1;
    Item& it = items_[item];
    it.buffer = buffer;
    it.bufferSize = size;
    if (buffer != nullptr) LoadItem(item);
    // With the pointer left in place, a later LoadAll would write into memory the caller may have
    // freed.
    it.buffer = nullptr;
    it.bufferSize = 0;
    return 0;
}

int CSettings::WriteStruct(int item, const void* buffer, std::size_t size) {
    if (!Valid(item) || kItems[item].kind != Kind::Record) return -1;
    Item& it = items_[item];
    // Only read while attached: SaveItem writes from it and never into it.
    it.buffer = const_cast<void*>(buffer);
    it.bufferSize = size;
    if (buffer != nullptr) SaveItem(item);
    // Left attached, the buffer would be encoded by the next SaveAll, perhaps after its owner has
    // gone.
    it.buffer = nullptr;
    it.bufferSize = 0;
    return 0;
}

int CSettings::SaveAll() {
    // What SaveItem would write for each item in turn, as one replacement of the file.
    std::vector<ProfileStore::Entry> entries;
    for (int i = 0; i < kItemCount; ++i) {
        // No buffer is attached outside a transfer, so the record item gives nothing and its key
        // is not among the entries.
        if (auto stored = StoredForm(i))
            entries.push_back({kSections[kItems[i].section], kItems[i].key, std::move(*stored)});
    }
    store_->WriteTexts(entries);
    return 0;
}

int CSettings::LoadAll() {
    // Emptied first so that the list describes this load alone; values set in memory but not saved
    // are replaced as well.
    corrections_.clear();
    for (int i = 0; i < kItemCount; ++i) LoadItem(i);
    return 0;
}

}  // namespace tw
