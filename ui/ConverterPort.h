#pragma once
// What the main window asks of the conversion worker (worker id 2): the worker commands, the
// values it shows while recording, the formats of the next recording, the driver of the
// recording's stream and the worker's error report. The program's implementation wraps the
// engine's conversion thread; the main window owns it for its whole life, like the recording
// thread. The output format and its services (choice, capture format, description, named
// formats, driver windows) are the window's own (formats/COutputFormat.h), not the worker's.
//
// All operations run on the user-interface thread. The display getters (StreamState,
// BytesWritten, FileName) read values the worker changes while it runs; they are shown, never
// used for a decision except StreamState, which the worker changes only inside its commands.
// Results follow the engine's convention: 0 success, -1 failure.

#include <cstdint>
#include <string>

#include "formats/ConversionFormats.h"
#include "formats/ConvertErrorReport.h"
#include "platform/files/File.h"

namespace tw {

class CWorkerThread;

class ConverterPort {
public:
    virtual ~ConverterPort() = default;

    // The worker itself: Start, Stop, RequestStart, RequestStop, SetOwner, SetPriority,
    // SetBufferMode.
    virtual CWorkerThread& Worker() = 0;

    // 0 idle (also while no output file is open), 1 stream and file open, 2 opening,
    // 3 converting a buffer, -1 failed.
    virtual int StreamState() const = 0;
    // Bytes written to the output in this recording, all parts together.
    virtual std::uint64_t BytesWritten() const = 0;
    // The current output file (advanced by splits); set before each start.
    virtual std::string FileName() const = 0;
    virtual void SetFileName(const std::string& path) = 0;
    // The path and the file the output location made for it (open, empty, locked), which the
    // recording then writes into; set before each start instead of SetFileName.
    virtual void SetOutputFile(const std::string& path, files::File file) = 0;

    // QuickConvMode: 1 prefers a real-time (fast) codec stream.
    virtual void SetFastMode(int flag) = 0;
    // The capture and output formats of the next recording, copied; the worker keeps its
    // copy from the start to the stop.
    virtual void SetFormats(const ConversionFormats& formats) = 0;
    // The codec driver of the recording's open stream; -1 while none is open.
    virtual int RecordingDriverId() const = 0;
    // The worker's conversion report, which the window's format services report through:
    // one message per failure episode.
    virtual void ReportConvertError(ConvertErrorKind kind, unsigned operationId, long code,
                                    const std::string& text) = 0;
};

}  // namespace tw
