#pragma once
// CSettings: every persistent value of the program, as 32 numbered items (SettingsItems.h) in
// three sections ("FileFormat", "Priority", "Others") of the settings file.
//
// Kinds of item:
//   flag    an integer of which only bit 0 counts; written "0" or "1", read AND 1
//   number  a signed 32-bit integer; written in decimal, read as the C run-time reads
//           decimals (ProfileStore::GetInt). An item that the options sheet sets within a
//           range (TotalBuffTime 0 to 9, ClosePeriod 0 to 32767, a radio group's buttons...)
//           reads as its default when the file holds a value outside that range, and the
//           correction is remembered (Corrections). Values set through SetInt are kept as
//           given.
//   text    at most kMaxTextBytes bytes (longer texts are cut, never inside a UTF-8 sequence)
//   record  not held in memory: the caller lends a buffer for each transfer (ReadStruct,
//           WriteStruct); stored in the hexadecimal record form (platform/profile/HexRecord.h)
// A missing key gives the item's default.
//
// Results: 0 for success, -1 for failure. Every operation fails, and changes nothing, for an
// item number outside 0..30 or an item of the wrong kind. A file that cannot be written is
// not reported: the values in memory stay as they are.
//
// User-interface thread only; no locking. Several programs may share the file: each write
// reads the file anew and changes only its own key.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/SettingsItems.h"
#include "platform/profile/ProfileStore.h"

namespace tw {

class CSettings {
public:
    enum class Kind { Flag, Number, Text, Record };

    static constexpr int kItemCount = item::Count;
    static constexpr std::size_t kMaxTextBytes = 511;

    // Uses the settings file at `settingsPath` (see SettingsPath.h for the program's own).
    // Loads every item (LoadAll), then adds 1 to RunCounter and writes it at once.
    explicit CSettings(std::string settingsPath);
    // The same on any store (tests use an in-memory one). Path() is then empty.
    explicit CSettings(std::unique_ptr<ProfileStore> store);

    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // Flag and number items: the current value, or the default with `wantDefault`.
    int GetInt(int item, int& value, bool wantDefault = false) const;
    // Flag items keep value AND 1. Memory only.
    int SetInt(int item, int value);
    // Text items: the current text, or the default with `wantDefault`.
    int GetString(int item, std::string& text, bool wantDefault = false) const;
    // Keeps at most the first kMaxTextBytes bytes. Memory only.
    int SetString(int item, std::string_view text);

    // The record item: reads the stored record into `buffer` when the stored value is exactly
    // 2 * size + 2 hexadecimal digits with a matching checksum, and leaves `buffer` untouched
    // otherwise. Returns 0 whatever the file held.
    int ReadStruct(int item, void* buffer, std::size_t size);
    // The record item: writes `buffer` as the stored record at once. Returns 0 whatever the
    // outcome of the write.
    int WriteStruct(int item, const void* buffer, std::size_t size);

    // Writes one item now. The record item fails here (it is written through WriteStruct).
    int SaveItem(int item);
    // SaveItem for every item in order (the record item is skipped), replacing the file once.
    // Always 0.
    int SaveAll();
    // Reads every item in order; the record item is skipped. Always 0.
    int LoadAll();

    const std::string& Path() const { return path_; }

    // A number read from the file outside its item's range, and the value used instead.
    struct Correction {
        int item;
        int stored;
        int used;
    };
    // The corrections of the last LoadAll (the constructor's included), in item order.
    const std::vector<Correction>& Corrections() const { return corrections_; }
    // One sentence for a correction, naming the key, the stored value, the range and the value
    // used ("The settings file holds TotalBuffTime=200000, outside 0 to 9; 5 is used instead.").
    static std::string Describe(const Correction& correction);

    // The fixed table, for callers that show or check items by number; nullptr (or
    // Kind::Number) for a number outside 0..30.
    static const char* Key(int item);
    static const char* Section(int item);
    static Kind KindOf(int item);
    // The values a number item accepts from the file (both ends included).
    static std::pair<int, int> RangeOf(int item);

private:
    // The current value of one item; section, key, kind and default come from the fixed
    // table in CSettings.cpp.
    struct Item {
        int value = 0;
        std::string text;
        // The record item only, set for the duration of one transfer.
        void* buffer = nullptr;
        std::size_t bufferSize = 0;
    };

    void Start();
    int LoadItem(int item);
    // The value text SaveItem writes; nothing for the record item without a buffer.
    std::optional<std::string> StoredForm(int item) const;

    std::string path_;
    std::unique_ptr<ProfileStore> store_;
    std::array<Item, kItemCount> items_;
    std::vector<Correction> corrections_;
};

}  // namespace tw
