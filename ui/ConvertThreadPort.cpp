#include "ui/ConvertThreadPort.h"

#include <utility>

#include "engine/CConvertThread.h"
#include "formats/qt/CDriverDetailsDlg.h"
#include "platform/codec/qt/QtCodecDialogs.h"

namespace tw {
namespace {

class ConvertThreadPort final : public ConverterPort {
public:
    ConvertThreadPort(CBufferRing* ring, codec::CodecDialogs* dialogs) : thread_(ring) {
        thread_.SetCodecDialogs(dialogs != nullptr ? dialogs : &qtDialogs_);
    }

    CWorkerThread& Worker() override { return thread_; }
    int StreamState() const override { return thread_.GetState(); }
    std::uint64_t BytesWritten() const override { return thread_.TotalBytes(); }
    std::string FileName() const override { return thread_.GetFileName(); }
    void SetFileName(const std::string& path) override { thread_.SetFileName(path); }
    void SetOutputFile(const std::string& path, files::File file) override {
        thread_.SetOutputFile(path, std::move(file));
    }
    void SetFastMode(int flag) override { thread_.SetQuickMode(flag); }
    void SetAllFormats(int flag) override { thread_.SetShowAllFormats(flag); }
    void SetCanRecord(std::function<bool(const WAVEFORMATEX& capture)> canRecord) override {
        thread_.SetCanRecord(std::move(canRecord));
    }
    WAVEFORMATEX_EXT& OutputFormat() override { return *thread_.OutputFormat(); }
    std::string FormatName() const override { return thread_.GetFormatName(); }
    void SetFormatName(const std::string& name) override { thread_.SetFormatName(name); }
    int LoadNamedFormat(const std::string& name) override { return thread_.ReadNamedFormat(name); }
    int RunFormatChooser(QWidget* owner, WAVEFORMATEX* capture) override {
        return thread_.RunFormatChooser(owner, capture);
    }
    int SuggestCaptureFormat(WAVEFORMATEX* capture) override {
        return thread_.SuggestCaptureFormat(nullptr, capture);
    }
    int ChooserSetup(WAVEFORMATEX* capture) override {
        return thread_.ChooserSetup(nullptr, capture);
    }
    int GetFormatTexts(std::string& details, std::string& tagName) override {
        return thread_.GetFormatTexts(details, tagName);
    }
    int IsCaptureFormatValid() const override { return thread_.IsCaptureFormatValid(); }
    int QueryRealtime() override { return thread_.QueryRealtime(); }
    int QueryConfiguration() override { return thread_.ConfigureDriver(nullptr, true); }
    int RunConfiguration(QWidget* owner) override { return thread_.ConfigureDriver(owner, false); }
    int QueryDetails() override {
        codec::DriverDetails details;
        return thread_.GetDriverDetails(details, true) == 0 ? 0 : -1;
    }
    void ShowDetails(QWidget* owner) override;

private:
    codec::QtCodecDialogs qtDialogs_;  // outlives thread_, which holds a pointer to it
    CConvertThread thread_;
};

void ConvertThreadPort::ShowDetails(QWidget*) {
    // The details window is made without a parent window.
    CDriverDetailsDlg::ShowDriverDetails(&thread_.FormatServices());
}

}  // namespace

std::unique_ptr<ConverterPort> MakeConvertThreadPort(CBufferRing* ring,
                                                     codec::CodecDialogs* dialogs) {
    return std::make_unique<ConvertThreadPort>(ring, dialogs);
}

}  // namespace tw
