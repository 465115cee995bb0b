#pragma once
// How the format and driver services report a failure: through the conversion error report
// of the engine (their owner passes the conversion worker's), which shows one message per
// failure episode and stops the recording. The services only say what failed.

#include <functional>
#include <string>

namespace tw {

enum class ConvertErrorKind {
    Message,  // code: the string number of the text
    Codec,    // code: the codec manager's result
    File,     // code: ignored (the writer keeps the system error)
    Text,     // code: ignored; the text says what failed
};

// kind, operationId (string number of the operation name, from resources/StringIds.h), code,
// and for Text the message itself (empty otherwise).
using ConvertErrorReporter = std::function<void(ConvertErrorKind kind, unsigned operationId,
                                                long code, const std::string& text)>;

}  // namespace tw
