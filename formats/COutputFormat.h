#pragma once
// The output format and its services: the format chooser, the capture format derived from
// the output format, the two lines of text that describe it, the real-time query, the format
// name, the named formats and their start-up order, and the codec driver of the conversion
// (identity, details, about box, settings).
//
// The conversion thread object owns one and offers these operations; they run on the
// user-interface thread. The object tells it what the engine has: SetEngineReady from its
// Start and Stop (on the user-interface thread) once its buffers are sized and when they are
// released, SetOpenStream from the conversion thread while a recording's stream is open, so
// that the driver services find the same driver.
//
// Results: 0 success, -1 failure (the codec result is kept in lastResult). Failures other
// than a cancelled chooser go to the conversion error report under the operation names of
// ConvertErrorReport.h; the driver services return their codes and report nothing but a
// failed stream open when not silent.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "formats/ConvertErrorReport.h"
#include "formats/WaveFormat.h"
#include "platform/codec/CodecDialogs.h"
#include "platform/codec/CodecDriver.h"
#include "platform/codec/CodecStream.h"
#include "platform/sync/Mutex.h"

namespace tw {

class COutputFormat {
public:
    // The codec manager's calls the services make; replaceable so that tests can make the
    // codec manager answer "no driver" for a while. Defaults: the codec manager.
    struct CodecCalls {
        std::function<int(std::span<const std::uint8_t> output, codec::FormatRecord& capture)>
            suggest;
        std::function<int(std::uint16_t tag, std::string& tagName)> tagDetails;
        std::function<int(std::span<const std::uint8_t> format, std::string& text)> formatDetails;
        std::function<int()> codecCount;
    };

    // dialogs: the chooser and driver windows (may be null: the chooser then fails with
    // "no driver" and the driver has no about box or settings).
    COutputFormat(codec::CodecDialogs* dialogs, ConvertErrorReporter report);

    void SetCodecCalls(CodecCalls calls) { calls_ = std::move(calls); }
    // The input device's check for "only supported for recording".
    void SetCanRecord(std::function<bool(const WAVEFORMATEX& capture)> canRecord) {
        canRecord_ = std::move(canRecord);
    }
    // Where the named formats live (empty: the per-user file).
    void SetNamedFormatsPath(std::string path) { namedFormatsPath_ = std::move(path); }

    // Set by the conversion thread: ready once its buffers are sized (its Start ran), and
    // the recording's stream while one is open. SetOpenStream(nullptr) waits for a driver
    // lookup that is using the stream, so the stream may be closed right after it.
    void SetEngineReady(bool ready) { engineReady_.store(ready); }
    void SetOpenStream(codec::CodecStream* stream);
    void SetShowAllFormats(int value) { showAllFormats = value; }

    // Format services.
    int ChooserSetup(void* owner, WAVEFORMATEX* capture);
    int RunFormatChooser(void* owner, WAVEFORMATEX* capture);
    int SuggestCaptureFormat(void* owner, WAVEFORMATEX* capture);
    int GetFormatTexts(std::string& details, std::string& tagName);
    int QueryRealtime();
    int IsCaptureFormatValid() const;
    WAVEFORMATEX_EXT* OutputFormat() { return &outputFormat; }
    void SetFormatName(std::string_view text);
    const char* GetFormatName() const { return formatName; }

    // Named formats: 0 when `name` exists, is a usable format and its data fits into `size`
    // bytes of `record` (which is then overwritten with it); -1 otherwise, record untouched.
    int ReadNamedFormat(const std::string& name, WAVEFORMATEX_EXT& record,
                        std::size_t size = sizeof(WAVEFORMATEX_EXT)) const;

    // The start-up order: the command line's named format when it exists, else the stored
    // record and the stored name (storedFormat may be null). Sets outputFormat and
    // formatName; 0 when a format was found (the caller then derives the capture format and
    // runs ChooserSetup), -1 when there is none.
    int LoadStartupFormat(const std::string& commandLineName, const WAVEFORMATEX_EXT* storedFormat,
                          const std::string& storedName);

    // The conversion stream from sourceFormat to outputFormat, opened as the conversion
    // thread opens it (Fast when realtime, else Quality). -1 when the engine is not ready or
    // there is no format; a failed open is reported under "acmStreamOpen" when `report`.
    int OpenStream(std::unique_ptr<codec::CodecStream>& stream, bool realtime, bool report);

    // Driver services.
    int GetDriverId(int& driverId, bool silent);
    int GetDriverDetails(codec::DriverDetails& details, bool silent);
    int DriverAbout(void* owner, bool query);
    int ConfigureDriver(bool query);

    // Format state (user-interface thread; the conversion thread reads outputFormat and
    // sourceFormat only while no format service runs, between its start and stop).
    char formatName[128] = {};
    WAVEFORMATEX* sourceFormat = nullptr;
    WAVEFORMATEX_EXT outputFormat{};
    codec::FormatChooseRequest chooser;
    int showAllFormats = 1;
    int lastResult = 0;

private:
    int RetryWhileNoDriver(const std::function<int()>& call);
    void Report(unsigned operationId, long code) const;
    void ReportText(unsigned operationId, const std::string& text) const;

    codec::CodecDialogs* dialogs_;
    ConvertErrorReporter report_;
    CodecCalls calls_;
    std::function<bool(const WAVEFORMATEX&)> canRecord_;
    std::string namedFormatsPath_;
    // Written by the conversion thread object's Start and Stop and read by the services, all
    // on the user-interface thread; the conversion thread never touches it.
    std::atomic<bool> engineReady_{false};
    // Guards openStream_ and its use: taken by the conversion thread when a recording's
    // stream opens and closes, and by a driver service on the user-interface thread; the two
    // meet only when a service runs just as a recording starts or stops.
    sync::Mutex streamLock_;
    codec::CodecStream* openStream_ = nullptr;  // the recording's stream, not owned
};

}  // namespace tw
