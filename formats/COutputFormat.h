#pragma once
// The output format and its services: the format chooser, the capture format derived from
// the output format, the two lines of text that describe it, the real-time query, the format
// name, the named formats and their start-up order, and the codec driver of the conversion
// (identity, details, about box, settings).
//
// The main window owns one; every operation runs on the user-interface thread, and nothing
// here is shared with another thread. A recording does not use this object: at each start
// the window hands the conversion worker a copy of the capture and output formats
// (ConversionFormats.h), so a choice made here while a recording runs applies to the next.
// What the services ask of the conversion worker (whether it runs, the driver of the
// recording's stream) they ask through ConverterQueries.
//
// Results: 0 success, -1 failure (the codec result is kept: LastResult). Failures other
// than a cancelled chooser go to the conversion error report under the operation names of
// ConvertErrorReport.h; the driver services return their codes and report nothing but a
// failed stream open when not silent.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "formats/ConvertErrorReport.h"
#include "formats/WaveFormat.h"
#include "platform/codec/CodecDialogs.h"
#include "platform/codec/CodecDriver.h"
#include "platform/codec/CodecStream.h"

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

    // What the services ask of the conversion worker. Defaults: it does not run, and no
    // recording's stream is open.
    struct ConverterQueries {
        // True while the worker runs with its buffers sized: only then are streams opened
        // for it (the real-time query, the driver lookup).
        std::function<bool()> running;
        // The driver of the recording's open stream; -1 while none is open.
        std::function<int()> recordingDriver;
    };

    // dialogs: the chooser and driver windows (may be null: the chooser then fails with
    // "no driver" and the driver has no about box or settings); they must outlive this.
    COutputFormat(codec::CodecDialogs* dialogs, ConvertErrorReporter report);

    void SetCodecCalls(CodecCalls calls) { calls_ = std::move(calls); }
    // The input device's check for "only supported for recording".
    void SetCanRecord(std::function<bool(const WAVEFORMATEX& capture)> canRecord) {
        canRecord_ = std::move(canRecord);
    }
    // Where the named formats live (empty: the per-user file).
    void SetNamedFormatsPath(std::string path) { namedFormatsPath_ = std::move(path); }

    void SetConverterQueries(ConverterQueries queries) { converter_ = std::move(queries); }
    // 1: the chooser lists every installed format; 0: only those the input can record.
    void SetShowAllFormats(int value) { showAllFormats_ = value; }

    // Format services.
    // Makes a copy of `capture` (the recorder's capture format) the source of every stream
    // and query here, and prepares the chooser to start at the current format or name. 0.
    int ChooserSetup(const WAVEFORMATEX& capture);
    // The format chooser; on a choice the record and name are replaced (normalised) and the
    // capture format is derived into `capture` (and taken as by ChooserSetup). 0 chosen; -1
    // cancelled (silent) or failed (reported).
    int RunFormatChooser(WAVEFORMATEX& capture);
    // Derives the capture (PCM) format for the output format into `capture`. 0 or -1
    // (reported under "acmFormatSuggest").
    int SuggestCaptureFormat(WAVEFORMATEX& capture);
    // The format family's name and a one-line description. 0 or -1 (reported).
    int GetFormatTexts(std::string& details, std::string& tagName);
    // 0 when the capture format can be converted to the output format in real time (needs
    // the worker running, a capture format and an output format); -1 otherwise. Silent.
    int QueryRealtime();
    // 0 when a capture format is set and its wFormatTag is not 0; -1 otherwise.
    int IsCaptureFormatValid() const;
    // The output format record (218 bytes).
    WAVEFORMATEX_EXT& OutputFormat() { return outputFormat_; }
    const WAVEFORMATEX_EXT& OutputFormat() const { return outputFormat_; }
    // The capture format set by ChooserSetup (all zero before).
    const WAVEFORMATEX& CaptureFormat() const { return capture_; }
    // The name the format was chosen or loaded under; at most 127 bytes are kept.
    void SetFormatName(std::string_view text);
    const char* GetFormatName() const { return formatName_; }
    // The chooser's request as ChooserSetup prepared it (and the last run left it).
    const codec::FormatChooseRequest& Chooser() const { return chooser_; }
    // The codec result of the last format or driver operation.
    int LastResult() const { return lastResult_; }

    // Named formats: 0 when `name` exists, is a usable format and its data fits into `size`
    // bytes of `record` (which is then overwritten with it); -1 otherwise, record untouched.
    int ReadNamedFormat(const std::string& name, WAVEFORMATEX_EXT& record,
                        std::size_t size = sizeof(WAVEFORMATEX_EXT)) const;

    // The start-up order: the command line's named format when it exists, else the stored
    // record and the stored name (storedFormat may be null). Sets the output format and its
    // name; 0 when a format was found (the caller then derives the capture format and
    // runs ChooserSetup), -1 when there is none.
    int LoadStartupFormat(const std::string& commandLineName, const WAVEFORMATEX_EXT* storedFormat,
                          const std::string& storedName);

    // The conversion stream from the capture format to the output format, opened as the
    // conversion worker opens it (Fast when realtime, else Quality). -1 when the worker does
    // not run or there is no format; a failed open is reported under "acmStreamOpen" when
    // `report`.
    int OpenStream(std::unique_ptr<codec::CodecStream>& stream, bool realtime, bool report);

    // Driver services.
    // The driver converting capture -> output: the recording's stream's when one is open,
    // otherwise that of a stream opened for a moment. 0, or -1 / a codec error code;
    // `silent` suppresses the "acmStreamOpen" report.
    int GetDriverId(int& driverId, bool silent);
    int GetDriverDetails(codec::DriverDetails& details, bool silent);
    // query: 0 when the driver has an about box. Otherwise shows it; 0 when shown.
    int DriverAbout(bool query);
    // query: 0 when the driver has a configuration dialog, -1 when not, another code on a
    // failure. Otherwise shows it: non-zero when the configuration changed, 0 when not (or
    // the driver has none).
    int ConfigureDriver(bool query);

private:
    int RetryWhileNoDriver(const std::function<int()>& call);
    void Report(unsigned operationId, long code) const;
    void ReportText(unsigned operationId, const std::string& text) const;

    bool ConverterRuns() const { return converter_.running && converter_.running(); }

    codec::CodecDialogs* dialogs_;
    ConvertErrorReporter report_;
    CodecCalls calls_;
    ConverterQueries converter_;
    std::function<bool(const WAVEFORMATEX&)> canRecord_;
    std::string namedFormatsPath_;

    // The records are packed: aligned here, so that their fields may be read in place.
    alignas(8) WAVEFORMATEX_EXT outputFormat_{};
    alignas(8) WAVEFORMATEX capture_{};
    bool captureSet_ = false;  // ChooserSetup ran
    char formatName_[128] = {};
    codec::FormatChooseRequest chooser_;
    int showAllFormats_ = 1;
    int lastResult_ = 0;
};

}  // namespace tw
