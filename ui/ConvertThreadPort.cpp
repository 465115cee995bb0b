/*
 * Adapts the engine's conversion thread to the interface the main window uses, passing each call
 * straight on to one thread object held by value. The worker therefore lives exactly as long as
 * the port, and the getters report whatever the thread holds at that moment.
 */
#include "ui/ConvertThreadPort.h"

#include <utility>

#include "engine/CConvertThread.h"

namespace tw {
namespace {

class ConvertThreadPort final : public ConverterPort {
public:
    explicit ConvertThreadPort(CBufferRing* ring) : thread_(ring) {}

    CWorkerThread& Worker() override { return thread_; }
    int StreamState() const override { return thread_.GetState(); }
    std::uint64_t BytesWritten() const override { return thread_.TotalBytes(); }
    std::string FileName() const override { return thread_.GetFileName(); }
    void SetFileName(const std::string& path) override { thread_.SetFileName(path); }
    void SetOutputFile(const std::string& path, files::File file) override {
        // Moved on because the port keeps no file of its own.
        thread_.SetOutputFile(path, std::move(file));
    }
    void SetFastMode(int flag) override { thread_.SetQuickMode(flag); }
    void SetFormats(const ConversionFormats& formats) override { thread_.SetFormats(formats); }
    int RecordingDriverId() const override { return thread_.RecordingDriverId(); }
    void ReportConvertError(ConvertErrorKind kind, unsigned operationId, long code,
                            const std::string& text) override {
        // The cast keeps the low 32 bits of the signed code, so -1 arrives as 0xFFFFFFFF.
        thread_.ReportConvertError(kind, operationId, static_cast<std::uint32_t>(code), text);
    }

private:
    CConvertThread thread_;
};

}  // namespace

std::unique_ptr<ConverterPort> MakeConvertThreadPort(CBufferRing* ring) {
    return std::make_unique<ConvertThreadPort>(ring);
}

}  // namespace tw
