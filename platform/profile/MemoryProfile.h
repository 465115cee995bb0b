#pragma once
// A settings store held in memory, for tests and for callers that want settings without a
// file. Same contract as every ProfileStore. FailWrites(true) makes every write fail, as a
// full disk or a read-only file system would.

#include <map>
#include <string>
#include <utility>

#include "platform/profile/ProfileStore.h"

namespace tw {

class MemoryProfile final : public ProfileStore {
public:
    std::optional<std::string> ReadText(std::string_view section,
                                        std::string_view key) const override;
    bool WriteText(std::string_view section, std::string_view key, std::string_view value) override;

    void FailWrites(bool fail) { failWrites_ = fail; }
    std::size_t KeyCount() const { return values_.size(); }

private:
    using Name = std::pair<std::string, std::string>;  // section, key; lower case, trimmed
    static Name MakeName(std::string_view section, std::string_view key);

    std::map<Name, std::string> values_;
    bool failWrites_ = false;
};

}  // namespace tw
