/*
 * Turns a conversion failure into a caption and a text, and lets one report per failure episode
 * through to the user. ReportConvertError passes the shared state first and only then posts,
 * builds the text and shows the box. A report that is turned away therefore never takes the
 * writer's kept system error.
 */
#include "engine/EngineErrorReport.h"

#include <cstdio>
#include <cstring>

#include "engine/EngineMessages.h"
#include "resources/StringTable.h"

namespace tw {

std::string SystemErrorText(std::uint32_t code) {
    // A code above 0x7FFFFFFF would turn negative in the cast to int. strerrorname_np gives null
    // for a number that is no errno value, so strerror_r's own wording for unknown numbers is not
    // returned and the caller can use its own.
    if (code > 0x7FFFFFFFu || !strerrorname_np(static_cast<int>(code))) return {};
    char buffer[256];
    // GNU strerror_r: returns the text, which may or may not be in buffer.
    return strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}

std::string UnknownErrorCodeText(std::uint32_t code) {
    const std::string& format = LoadString(kIdsUnknownErrorCode);
    char buffer[256];
    // The format's %lX reads an unsigned long, hence the cast; code 11 prints as 0xB.
    std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<unsigned long>(code));
    return buffer;
}

std::string ConvertErrorCaption(unsigned operationId) {
    return LoadString(kIdsProductName) + " - " + LoadString(operationId);
}

std::string ConvertErrorText(ConvertErrorKind kind, std::uint32_t code, WriterErrorSource* writer,
                             const std::string& fileName) {
    switch (kind) {
        case ConvertErrorKind::Message:
            return LoadString(code);
        case ConvertErrorKind::Codec:
            // Looked up first because not every code has a string: code 5 needs string 3005, and
            // without it the number itself is shown.
            if (HasString(kIdsCodecErrorBase + code)) return LoadString(kIdsCodecErrorBase + code);
            return UnknownErrorCodeText(code);
        case ConvertErrorKind::Text:
            return fileName;
        case ConvertErrorKind::File: {
            const std::uint32_t n = writer ? writer->TakeLastError() : 0;
            std::string system = SystemErrorText(n);
            if (system.empty()) system = UnknownErrorCodeText(n);
            return fileName + "\n\n" + system;
        }
    }
    return {};
}

void ReportConvertError(std::atomic<std::int32_t>& state, MessageSink* owner, MessageBoxes* boxes,
                        ConvertErrorKind kind, unsigned operationId, std::uint32_t code,
                        WriterErrorSource* writer, const std::string& fileName) {
    // One exchange both tests and sets the error state: of two reports on two threads at once,
    // only the first one in gets through.
    if (state.exchange(-1, std::memory_order_acq_rel) == -1) return;
    if (owner) owner->Post(WM_ENGINE_ERROR, 0, 0);
    const std::string text = ConvertErrorText(kind, code, writer, fileName);
    if (boxes) boxes->Alert(ConvertErrorCaption(operationId), text, MsgIcon::Warning);
}

}  // namespace tw
