/*
 * Splits the input at each '|' and takes the parts two at a time, turning each pair into one Qt
 * filter entry; the entries are joined with ";;".
 */
#include "ui/DialogFilter.h"

#include <vector>

namespace tw {

std::string QtFileDialogFilter(const std::string& pairs) {
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    while (begin <= pairs.size()) {
        const auto bar = pairs.find('|', begin);
        const auto end = bar == std::string::npos ? pairs.size() : bar;
        parts.push_back(pairs.substr(begin, end - begin));
        if (bar == std::string::npos) break;
        begin = bar + 1;
    }
    std::string filter;
    // The bound drops an unpaired last part: "A|*.a|" splits into three parts, and the empty third
    // is not read.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& description = parts[i];
        std::string patterns = parts[i + 1];
        if (description.empty() && patterns.empty()) break;
        for (char& c : patterns)
            if (c == ';') c = ' ';
        std::string entry = description;
        // The patterns are compared in their space-separated form, so brackets holding ';' do not
        // match.
        if (description.find('(' + patterns + ')') == std::string::npos)
            entry += (entry.empty() ? "(" : " (") + patterns + ")";
        if (!filter.empty()) filter += ";;";
        filter += entry;
    }
    return filter;
}

}  // namespace tw
