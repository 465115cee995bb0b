#pragma once
// What the main window asks of the conversion worker (worker id 2): the worker commands, the
// values it shows while recording, the output format with its services (choice, capture
// format, description, real-time query, named formats) and the codec driver's configuration
// and details. The program's implementation wraps the engine's conversion thread; the main
// window owns it for its whole life, like the recording thread.
//
// All operations run on the user-interface thread. The display getters (StreamState,
// BytesWritten, FileName) read values the worker changes while it runs; they are shown, never
// used for a decision except StreamState, which the worker changes only inside its commands.
// Results follow the engine's convention: 0 success, -1 failure.

#include <cstdint>
#include <functional>
#include <string>

#include "formats/WaveFormat.h"
#include "platform/files/File.h"

class QWidget;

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
    // 1: the format choice lists every installed format; 0: only those supported for
    // recording.
    virtual void SetAllFormats(int flag) = 0;
    // The input device's answer to "does it record in this capture format?", which the
    // format choice asks when it lists only the formats supported for recording.
    virtual void SetCanRecord(std::function<bool(const WAVEFORMATEX& capture)> canRecord) = 0;

    // The output format record (218 bytes) and its name (at most 127 characters kept).
    virtual WAVEFORMATEX_EXT& OutputFormat() = 0;
    virtual std::string FormatName() const = 0;
    virtual void SetFormatName(const std::string& name) = 0;

    // The named format `name` into the output format record; 0 when found, -1 otherwise
    // (the record is then untouched).
    virtual int LoadNamedFormat(const std::string& name) = 0;
    // The format choice window: 0 when a format was chosen and the capture format derived,
    // -1 when cancelled or failed (failures are reported by the converter).
    virtual int RunFormatChooser(QWidget* owner, WAVEFORMATEX* capture) = 0;
    // Derives the capture (PCM) format for the output format into `capture`; 0 or -1.
    virtual int SuggestCaptureFormat(WAVEFORMATEX* capture) = 0;
    // Hands the capture format to the converter: the source of every stream and query.
    virtual int ChooserSetup(WAVEFORMATEX* capture) = 0;
    // The format family's name and a one-line description of the output format; 0 or -1.
    virtual int GetFormatTexts(std::string& details, std::string& tagName) = 0;
    // 0 when a capture format is set with a format tag other than 0.
    virtual int IsCaptureFormatValid() const = 0;
    // 0 when the codec can convert the capture format to the output format in real time.
    virtual int QueryRealtime() = 0;

    // The codec driver of the output format: 0 when it has a configuration window; running
    // it returns non-zero when the configuration changed.
    virtual int QueryConfiguration() = 0;
    virtual int RunConfiguration(QWidget* owner) = 0;
    // 0 when its details can be shown; the details window is modal.
    virtual int QueryDetails() = 0;
    virtual void ShowDetails(QWidget* owner) = 0;
};

}  // namespace tw
