#pragma once
// The engine's failure reports. Each report shows at most one box per failure episode: the
// first report puts its object into the error state (-1), and later reports stay silent until
// a command leaves it. A report posts WM_ENGINE_ERROR(0, 0) before its box, so the main window
// starts its stop sequence at once, and shows the box through MessageBoxes::Alert, which
// returns at once: a worker must never wait for the main window, which may be joining it.
//
// The recording report is CRecordThread::ReportRecordError. The conversion report is here, for
// the conversion thread and for the format and driver services that run on the main window's
// thread (the error state is then shared between threads, hence the atomic).

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/MessageSink.h"
#include "formats/ConvertErrorReport.h"
#include "platform/prompt/MessageBoxes.h"
#include "resources/StringIds.h"

namespace tw {

// ConvertErrorKind (Message, Codec, File) is the one the format services report with.

// Where a file report takes its system error code from: the output file writer, which keeps
// the first system error of an operation until it is taken.
class WriterErrorSource {
public:
    virtual ~WriterErrorSource() = default;
    virtual std::uint32_t TakeLastError() = 0;
};

// The system's text for an errno value; empty when the system has none.
std::string SystemErrorText(std::uint32_t code);
// String 1144 "Unknown error code (0x%lX)" with `code`.
std::string UnknownErrorCodeText(std::uint32_t code);

// The conversion report's caption: the product name, " - " and the operation's name.
std::string ConvertErrorCaption(unsigned operationId);
// The conversion report's text:
//   Message: the string numbered `code`;
//   Codec:   string 3000 + code, or the unknown-code text;
//   File:    fileName, an empty line, then the system's text for writer->TakeLastError(), or
//            the unknown-code text (code is not used; a missing writer counts as error 0);
//   Text:    fileName holds the whole message.
std::string ConvertErrorText(ConvertErrorKind kind, std::uint32_t code, WriterErrorSource* writer,
                             const std::string& fileName);

// The conversion report: nothing when `state` is already -1; otherwise posts
// WM_ENGINE_ERROR(0, 0) to `owner`, sets `state` to -1 and shows the box through `boxes`
// (either may be null). Any thread.
void ReportConvertError(std::atomic<std::int32_t>& state, MessageSink* owner, MessageBoxes* boxes,
                        ConvertErrorKind kind, unsigned operationId, std::uint32_t code,
                        WriterErrorSource* writer, const std::string& fileName);

}  // namespace tw
