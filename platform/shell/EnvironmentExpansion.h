#pragma once
// Expands environment variables in a text such as the mixer program's path, in the three
// usual notations: $NAME, ${NAME} and %NAME%. NAME is a letter or underscore followed by
// letters, digits and underscores. A variable that is not set, and every "$" or "%" that does
// not start a well-formed reference, is left as it stands; expanded values are not expanded
// again. Any thread may call these (the environment must not change meanwhile).

#include <functional>
#include <optional>
#include <string>

namespace tw {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Looks names up with `lookup`.
std::string ExpandEnvironmentVariables(const std::string& text, const EnvironmentLookup& lookup);

// Looks names up in this process's environment.
std::string ExpandEnvironmentVariables(const std::string& text);

}  // namespace tw
