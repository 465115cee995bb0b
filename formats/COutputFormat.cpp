/*
 * Holds the chosen output format with its name and the capture format derived from it, and answers
 * questions about the codec that converts between them. A choice runs from ChooserSetup through
 * the dialog to SuggestCaptureFormat, which may also replace the output record with the encoder's
 * own version. Streams and the real-time query need a running converter, a capture format set
 * through ChooserSetup and an output tag other than 0. The driver services start from GetDriverId,
 * which prefers the running recording's driver. Codec results are kept in lastResult_ and most
 * failures also go to the reporter.
 */
#include "formats/COutputFormat.h"

#include <algorithm>
#include <cstring>

#include "formats/WaveFormatRecord.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/NamedFormats.h"
#include "resources/StringIds.h"

namespace tw {

using codec::CodecManager;

COutputFormat::COutputFormat(codec::CodecDialogs* dialogs, ConvertErrorReporter report)
    : dialogs_(dialogs), report_(std::move(report)) {
    // The default calls fetch the manager when they are invoked, so constructing this object does
    // not touch it.
    calls_.suggest = [](std::span<const std::uint8_t> output, codec::FormatRecord& capture) {
        return CodecManager::Instance().Suggest(output, capture);
    };
    calls_.tagDetails = [](std::uint16_t tag, std::string& name) {
        codec::FormatTagDetails details;
        const int r = CodecManager::Instance().TagDetails(tag, details);
        // Written on success only, so a failed query leaves the caller's string as it was.
        if (r == codec::kOk) name = details.name;
        return r;
    };
    calls_.formatDetails = [](std::span<const std::uint8_t> format, std::string& text) {
        return CodecManager::Instance().Describe(format, text);
    };
    calls_.codecCount = [] { return CodecManager::Instance().DriverCount(); };
}

void COutputFormat::Report(unsigned operationId, long code) const {
    if (report_) report_(ConvertErrorKind::Codec, operationId, code, {});
}

void COutputFormat::ReportText(unsigned operationId, const std::string& text) const {
    if (report_) report_(ConvertErrorKind::Text, operationId, 0, text);
}

int COutputFormat::RetryWhileNoDriver(const std::function<int()>& call) {
    int r = call();
    if (r == codec::kErrNoDriver) {
        // The retries follow each other without a pause, and a different result ends them. A count
        // of 0 still gives one retry and a count of 40 gives 15, so the call runs at most 16 times
        // in all.
        const int n = std::clamp(calls_.codecCount(), 1, 15);
        for (int i = 0; i < n && r == codec::kErrNoDriver; ++i) r = call();
    }
    return r;
}

int COutputFormat::ChooserSetup(const WAVEFORMATEX& capture) {
    capture_ = capture;
    captureSet_ = true;
    chooser_ = codec::FormatChooseRequest{};
    // A tag of 0 means that no format is set. The record is the starting point only when it has a
    // format but no name.
    chooser_.startAtFormat = outputFormat_.format.wFormatTag != 0 && formatName_[0] == '\0';
    // When the record does not convert, the fresh request keeps its default format.
    if (auto format = ToCodecFormat(outputFormat_)) chooser_.format = *format;
    chooser_.name = formatName_;
    chooser_.onlyRecordable = showAllFormats_ != 1;
    if (canRecord_) {
        // The lambda holds this object's address, so a copy of the request must not be used after
        // the object is gone.
        chooser_.canRecord = [this](const codec::FormatRecord& capture) {
            WAVEFORMATEX pcm;
            std::memcpy(&pcm, capture.bytes.data(), sizeof pcm);
            return canRecord_(pcm);
        };
    }
    chooser_.namedFormatsPath = namedFormatsPath_;
    return 0;
}

int COutputFormat::RunFormatChooser(WAVEFORMATEX& capture) {
    ChooserSetup(capture);
    // Without dialogs the run takes the ordinary failure path below and is reported as "no
    // driver".
    const int r = dialogs_ ? dialogs_->ChooseFormat(chooser_) : codec::kErrNoDriver;
    lastResult_ = r;
    if (r == codec::kOk) {
        outputFormat_ = ToOutputFormat(chooser_.format);
        SetFormatName(chooser_.name);
    }
    // Done before the result is looked at, so the record is normalised after a cancelled or failed
    // run too.
    NormaliseOutputFormat(outputFormat_);
    if (r != codec::kOk) {
        if (r != codec::kErrCanceled) Report(kIdsAcmFormatChoose, r);
        return -1;
    }
    // The capture format here follows the caller's record, as derived, whether or not the
    // derivation succeeds.
    const int suggested = SuggestCaptureFormat(capture);
    capture_ = capture;
    return suggested;
}

int COutputFormat::SuggestCaptureFormat(WAVEFORMATEX& capture) {
    // Set before the codec is asked: after a failure the caller's record is already marked as PCM
    // with no extra bytes, while its other fields are unchanged.
    capture.wFormatTag = WAVE_FORMAT_PCM;
    capture.cbSize = 0;
    codec::FormatRecord suggested;
    const int r =
        RetryWhileNoDriver([&] { return calls_.suggest(RecordBytes(outputFormat_), suggested); });
    lastResult_ = r;
    // A stored or outside record is taken with the encoder's own derived fields, so the file
    // header describes what the encoder writes; one it cannot record is reported by name.
    codec::FormatRecord canonical;
    std::string problem;
    // After "no driver" the check is skipped, since the retries have already been used up.
    const int checked =
        r == codec::kErrNoDriver
            ? r
            : CodecManager::Instance().Check(RecordBytes(outputFormat_), canonical, problem);
    if (r != codec::kOk) {
        // The check's text, when there is one, says more than the bare code and replaces it in the
        // report.
        if (!problem.empty())
            ReportText(kIdsAcmFormatSuggest, problem);
        else
            Report(kIdsAcmFormatSuggest, r);
        return -1;
    }
    // Taken over only when the tag is the same, so the check can fill in fields but cannot switch
    // to another format family.
    if (checked == codec::kOk && canonical.Fields().tag == outputFormat_.format.wFormatTag)
        outputFormat_ = ToOutputFormat(canonical);
    // Only the fixed part is copied; cbSize is cleared because no extra bytes follow it in the
    // caller's record.
    std::memcpy(&capture, suggested.bytes.data(), sizeof capture);
    capture.cbSize = 0;
    return 0;
}

int COutputFormat::GetFormatTexts(std::string& details, std::string& tagName) {
    std::string name;
    int r = RetryWhileNoDriver(
        [&] { return calls_.tagDetails(outputFormat_.format.wFormatTag, name); });
    lastResult_ = r;
    if (r != codec::kOk) {
        Report(kIdsAcmFormatTagDetails, r);
        return -1;
    }
    // Handed over before the second query, so a failure there leaves the new family name beside
    // the old details.
    tagName = name;
    std::string text;
    r = calls_.formatDetails(RecordBytes(outputFormat_), text);
    lastResult_ = r;
    if (r != codec::kOk) {
        Report(kIdsAcmFormatDetails, r);
        return -1;
    }
    details = text;
    return 0;
}

int COutputFormat::QueryRealtime() {
    if (!ConverterRuns() || !captureSet_ || outputFormat_.format.wFormatTag == 0) return -1;
    std::unique_ptr<codec::CodecStream> none;
    // Asks with the mode OpenStream uses for real time, so the answer fits the stream that would
    // be opened.
    const int r = codec::CodecStream::Open(none, RecordBytes(capture_), RecordBytes(outputFormat_),
                                           codec::StreamMode::Fast, true);
    lastResult_ = r;
    return r == codec::kOk ? 0 : -1;
}

int COutputFormat::IsCaptureFormatValid() const {
    return captureSet_ && capture_.wFormatTag != 0 ? 0 : -1;
}

void COutputFormat::SetFormatName(std::string_view text) {
    // Leaves room for the closing zero: a name of 200 bytes is cut to 127.
    const std::size_t n = std::min(text.size(), sizeof formatName_ - 1);
    std::memcpy(formatName_, text.data(), n);
    formatName_[n] = '\0';
}

int COutputFormat::ReadNamedFormat(const std::string& name, WAVEFORMATEX_EXT& record,
                                   std::size_t size) const {
    const codec::NamedFormats named =
        namedFormatsPath_.empty() ? codec::NamedFormats() : codec::NamedFormats(namedFormatsPath_);
    const auto bytes = named.ReadBytes(name);
    // Limited by the caller's size and by the record itself, whichever is smaller. Nothing is
    // written before all checks pass, which keeps the record untouched on failure.
    if (!bytes || bytes->size() > std::min(size, sizeof record)) return -1;
    // A stored record that is no usable format is ignored like a missing one.
    if (!codec::ParseFormat(*bytes)) return -1;
    // A shorter stored format overwrites only its own length.
    std::memcpy(&record, bytes->data(), bytes->size());
    return 0;
}

int COutputFormat::LoadStartupFormat(const std::string& commandLineName,
                                     const WAVEFORMATEX_EXT* storedFormat,
                                     const std::string& storedName) {
    bool namedFound = false;
    if (!commandLineName.empty())
        namedFound = ReadNamedFormat(commandLineName, outputFormat_) == 0 &&
                     outputFormat_.format.wFormatTag != 0;
    // The stored record steps in only while the tag is still 0, so a named format that was found
    // wins, and the name set below follows the same choice.
    if (outputFormat_.format.wFormatTag == 0 && storedFormat) outputFormat_ = *storedFormat;
    SetFormatName(namedFound ? commandLineName : storedName);
    return outputFormat_.format.wFormatTag != 0 ? 0 : -1;
}

int COutputFormat::OpenStream(std::unique_ptr<codec::CodecStream>& stream, bool realtime,
                              bool report) {
    // Drops the caller's old stream first, so the early return below cannot leave it holding one
    // opened for earlier formats.
    stream.reset();
    if (!ConverterRuns() || !captureSet_ || outputFormat_.format.wFormatTag == 0) return -1;
    const int r =
        codec::CodecStream::Open(stream, RecordBytes(capture_), RecordBytes(outputFormat_),
                                 realtime ? codec::StreamMode::Fast : codec::StreamMode::Quality);
    lastResult_ = r;
    if (r != codec::kOk) {
        if (report) Report(kIdsAcmStreamOpen, r);
        return -1;
    }
    return 0;
}

int COutputFormat::GetDriverId(int& driverId, bool silent) {
    // Stays as the result when the converter does not run or a format is missing, because
    // QueryRealtime and OpenStream then return without setting it.
    lastResult_ = 1;
    const bool realtime = QueryRealtime() == 0;
    // While a recording runs its stream tells the driver, whatever has been chosen since.
    if (converter_.recordingDriver) {
        if (const int recording = converter_.recordingDriver(); recording >= 0) {
            driverId = recording;
            return 0;
        }
    }
    // Local, so the stream lasts only until its driver's id has been read.
    std::unique_ptr<codec::CodecStream> stream;
    if (OpenStream(stream, realtime, !silent) != 0) return -1;
    driverId = stream->DriverId();
    return 0;
}

int COutputFormat::GetDriverDetails(codec::DriverDetails& details, bool silent) {
    int id = 0;
    int r = GetDriverId(id, silent);
    if (r == 0) r = CodecManager::Instance().GetDriverDetails(id, details);
    return r;
}

int COutputFormat::DriverAbout(bool query) {
    int id = 0;
    // The query flag doubles as silent: merely asking reports no failed open, while showing the
    // box does.
    if (int r = GetDriverId(id, query); r != 0) return r;
    codec::DriverDetails details;
    if (int r = CodecManager::Instance().GetDriverDetails(id, details); r != 0) return r;
    // 1 tells a missing or failed about box from the -1 of a driver that could not be found.
    if (!dialogs_ || !details.hasAbout) return 1;
    if (query) return 0;
    return dialogs_->ShowAbout(id) == codec::kOk ? 0 : 1;
}

int COutputFormat::ConfigureDriver(bool query) {
    int id = 0;
    if (int r = GetDriverId(id, query); r != 0) return r;
    codec::DriverDetails details;
    if (int r = CodecManager::Instance().GetDriverDetails(id, details); r != 0) return r;
    const bool configurable = dialogs_ && details.hasSettings;
    // A driver without settings answers a query with -1, but a real run with 0, because there 0
    // means that nothing changed.
    if (!configurable) return query ? -1 : 0;
    if (query) return 0;
    return dialogs_->Configure(id);
}

}  // namespace tw
