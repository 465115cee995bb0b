/*
 * Runs the recorder's main window: it builds the controls from a dialog template, owns the buffer
 * ring shared by a recording and a converting worker, and turns clicks, menu commands, timer ticks
 * and worker messages into calls on them. Starting goes converter first, then recorder; stopping
 * goes recorder first, then converter, and each step waits for the message that reports the one
 * before. The converter's stop report returns the window to idle and, if an exit was asked for,
 * closes it. Settings are the common store: handlers write them, and the ring, converter and
 * output location are refreshed from them. Whatever replaces or frees the ring must stop both
 * workers first, and after OnDestroy the handlers do nothing.
 */
#include "ui/CRecorderDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>
#include <cassert>

#include "app/CAboutDialog.h"
#include "app/CHelpDialog.h"
#include "app/COptionsPropertySheet.h"
#include "app/CShutdownDlg.h"
#include "app/Priorities.h"
#include "app/RunOutcome.h"
#include "app/WaveInDeviceList.h"
#include "app/Welcome.h"
#include "engine/EngineMessages.h"
#include "output/CRecordingOutput.h"
#include "output/FreeSpace.h"
#include "platform/shell/ProgramStart.h"
#include "platform/sync/Clock.h"
#include "platform/sync/Priority.h"
#include "platform/wavein/WaveInFactory.h"
#include "resources/MainDialogTemplate.h"
#include "resources/PictureIds.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/pictures/Pictures.h"
#include "ui/CActiveLabel.h"
#include "ui/CAudioSourceDlg.h"
#include "ui/CBitmapButtonPlus.h"
#include "ui/CImageStatic.h"
#include "ui/COscilloscope.h"
#include "ui/DialogFilter.h"
#include "ui/DialogFontUnits.h"

namespace tw {
namespace {

// Once per process, never reset.
const std::uint64_t gProcessStartMs = sync::TickCount64();
// Counts the calls of reject() in the whole process; the third one closes the window without
// waiting for the workers' stop reports.
int gExitAttempts = 0;
// Both values are hundredths of a second, written by PauseSnapshot at a pause and read by
// OnWorkerPaused at the resume. Their sum is the time elapsed up to the pause.
std::int64_t gPausedRecordedCs = 0;
std::int64_t gPausedLagCs = 0;

constexpr unsigned kIdsProduct = kIdsProductName;
constexpr unsigned kIdsVersion = 2;
constexpr unsigned kIdsAllFilter = 1128;
constexpr unsigned kIdsPlay = 1143;
constexpr unsigned kIdsExecute = 1145;

// Shown by a windowless automatic recording that has no usable output format.
constexpr const char* kNoFormatForAutoRecord =
    "No usable output format is set, so the automatic recording cannot start. Name one with "
    "/OFFORM, or choose one once in the window.";

// Gives the part after the last slash: "/home/a/x.wav" becomes "x.wav". A name without a slash
// comes back whole, and one that ends in a slash gives an empty text.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Milliseconds since this module's statics were set up. startClock_ and the period check both use
// this clock, so their differences do not depend on the time of day.
std::int64_t CRecorderDlg::ProcessClockMs() {
    return static_cast<std::int64_t>(sync::TickCount64() - gProcessStartMs);
}

int CRecorderDlg::ExitAttempts() { return gExitAttempts; }

// The order of the body matters. BuildControls creates scope_, which the recorder is given as its
// display; the converter and recorder both receive the address of ring_, which is still without
// headers; BindCommands needs the finished controls; and OnInitDialog uses all of these together
// with the settings and the command line.
CRecorderDlg::CRecorderDlg(RecorderDlgEnvironment environment, QWidget* parent)
    : CTrayIconDialog(parent), env_(std::move(environment)), boxes_(*env_.boxes), sink_(this) {
    assert(env_.boxes != nullptr && env_.makeConverter && env_.shell != nullptr &&
           env_.power != nullptr);
    BuildControls();
    // A service handed in through the environment takes precedence; otherwise one is created here.
    // OnCommand gives the same object to the device list of the options sheet.
    waveIn_ = env_.waveIn ? env_.waveIn : wavein::CreateWaveInService();
    recorder_ = std::make_unique<CRecordThread>(&ring_, scope_, waveIn_);
    converter_ = env_.makeConverter(&ring_);
    settings_ = std::make_unique<CSettings>(env_.settingsPath);
    commandLine_ = std::make_unique<CCommandLineOptions>(env_.arguments, boxes_);
    inhibitor_ = std::make_unique<RecordingInhibitor>(*env_.power);
    BindCommands();
    OnInitDialog();
}

// Covers a window that is deleted without having gone through EndDialog. After EndDialog this call
// returns at once, because destroyed_ is already set.
CRecorderDlg::~CRecorderDlg() { OnDestroy(); }

// ---- Controls ----------------------------------------------------------------------------

void CRecorderDlg::BuildControls() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    const DialogTemplate& dialog = MainDialogTemplate();
    const DialogUnits units = DialogUnitsOf(font());
    // Template coordinates are in dialog units that depend on the font, so the size and each
    // control's rectangle must be computed from the same units.
    setFixedSize(DialogSize(units, dialog));

    for (const ControlTemplate& c : dialog.controls) {
        const QRect r = ControlRect(units, c);
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        switch (c.controlClass) {
            case ControlClass::Label: {
                auto* label = new QLabel(text, this);
                Qt::Alignment a = Qt::AlignTop;
                // Centre is tested before right, so a label carrying both styles is centred; one
                // with neither is left-aligned.
                a |= (c.style & kStyleCenter)  ? Qt::AlignHCenter
                     : (c.style & kStyleRight) ? Qt::AlignRight
                                               : Qt::AlignLeft;
                label->setAlignment(a);
                label->setGeometry(r);
                w = label;
                break;
            }
            case ControlClass::ActiveLabel: {
                auto* label = new CActiveLabel(text, this);
                label->setWordWrap((c.style & kStyleMultiLine) != 0);
                label->setGeometry(r);
                w = label;
                break;
            }
            case ControlClass::BitmapButton:
            case ControlClass::BitmapToggle: {
                // The button takes the size of its picture, at the box's top-left.
                auto* button = new CBitmapButtonPlus(this);
                button->setText(text);  // the mnemonic; the text itself is not drawn
                button->move(r.topLeft());
                // Pictures, toggle behaviour and focus inset come from a separate table matched by
                // control number. A button without an entry there gets no Attach call.
                for (const BitmapButtonBinding& b : MainDialogBitmapButtons()) {
                    if (b.controlId == c.id)
                        button->Attach(b.controlId, b.toggle, b.focusInsetX, b.focusInsetY,
                                       b.bitmapIds);
                }
                w = button;
                break;
            }
            case ControlClass::Edit: {
                auto* edit = new QLineEdit(text, this);
                edit->setGeometry(r);
                w = edit;
                break;
            }
            case ControlClass::PushButton:
            case ControlClass::DefaultPushButton: {
                auto* button = new QPushButton(text, this);
                // Push buttons in a QDialog are auto-default unless told otherwise, so the focused
                // one would answer the Enter key. Only the template's default push button may do
                // that.
                button->setAutoDefault(false);
                button->setDefault(c.controlClass == ControlClass::DefaultPushButton);
                button->setGeometry(r);
                w = button;
                break;
            }
            case ControlClass::ImageStatic: {
                auto* image = new CImageStatic(this);
                image->move(r.topLeft());
                // The count comes first because SetImage rejects an index outside the array.
                // SetImage only records the resource number, so without ReloadImages the entries
                // would have no picture and SetCpuImage could select none of them.
                image->SetCount(6);
                for (int i = 0; i < 6; ++i) image->SetImage(i, picture::kCpuIndicator[i]);
                image->ReloadImages();
                w = image;
                break;
            }
            case ControlClass::Oscilloscope: {
                scope_ = new COscilloscope(this);
                // Only the position is taken from the template. The size is the fixed 64 x 32
                // display plus the frame on each side, so a one-pixel frame gives 66 x 34.
                scope_->setGeometry(QRect(r.topLeft(), scope_->sizeHint()));
                w = scope_;
                break;
            }
            case ControlClass::EtchedLine: {
                auto* line = new QFrame(this);
                line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
                line->setGeometry(r.x(), r.y(), r.width(), 2);
                w = line;
                break;
            }
            case ControlClass::GroupBox:
            case ControlClass::RadioButton:
            case ControlClass::CheckBox:
            case ControlClass::DropDownList:
            case ControlClass::Trackbar:
                // Controls of the options pages; template 102 holds none of them.
                break;
        }
        if (w == nullptr) continue;
        if ((c.style & kStyleDisabled) != 0) w->setEnabled(false);
        // Controls without a number are still shown, but they are left out of the map, so Control,
        // SetText and Enable cannot reach them.
        if (c.id != kNoId) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls_[c.id] = w;
        }
    }
}

// Returns null for a number the template does not hold. SetText, Enable and IsChecked tolerate
// that, but callers that use the result directly, such as SetCpuImage and OnCommand, rely on the
// control being in the template.
QWidget* CRecorderDlg::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QString CRecorderDlg::ControlText(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return {};
}

void CRecorderDlg::SetText(int id, const std::string& text) {
    QWidget* w = Control(id);
    const QString value = QString::fromStdString(text);
    // CActiveLabel is tested before QLabel so that its own SetText is used whenever the control is
    // one.
    if (auto* active = qobject_cast<CActiveLabel*>(w)) {
        active->SetText(value);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value);
}

bool CRecorderDlg::IsChecked(int id) const {
    auto* button = qobject_cast<CBitmapButtonPlus*>(Control(id));
    return button != nullptr && button->GetCheck() != 0;
}

void CRecorderDlg::SetChecked(int id, bool checked) {
    if (auto* button = qobject_cast<CBitmapButtonPlus*>(Control(id)))
        button->SetCheck(checked ? 1 : 0);
}

void CRecorderDlg::Enable(int id, bool enabled) {
    if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

void CRecorderDlg::BindCommands() {
    // Expects each number to belong to a button that BuildControls has already made; the
    // connection is tied to this window and ends with it.
    auto onClick = [this](int id, auto handler) {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(kIdRecord, [this] { OnRecord(); });
    onClick(kIdPause, [this] { OnPause(); });
    onClick(kIdStop, [this] { OnStopButton(); });
    onClick(kIdExit, [this] { reject(); });
    // A toggle's new state is in place when its click arrives.
    onClick(kIdWave, [this] { SetFileType(IsChecked(kIdWave) ? 0 : 1); });
    onClick(kIdFast, [this] { StoreFastMode(); });
    onClick(kIdBufferMode, [this] { ApplyBufferMode(); });
    onClick(kIdConfig, [this] {
        if (converter_->RunConfiguration(this) != 0) UpdateFastButton();
    });
    onClick(kIdInfo, [this] { converter_->ShowDetails(this); });
    onClick(kIdBrowse, [this] { Browse(); });
    onClick(kIdMixer, [this] { StartMixer(); });
    onClick(kIdPlay, [this] { PlayRecording(); });
    auto* edit = qobject_cast<QLineEdit*>(Control(kIdFileName));
    // This fires for text set by the program as well as for typing. The new name is taken over on
    // a slow timer tick, not at each key; code that needs it at once calls ApplyTemplate, which
    // also clears the flag.
    connect(edit, &QLineEdit::textChanged, this, [this] { templateDirty_ = true; });
    connect(qobject_cast<CActiveLabel*>(Control(kIdFormatLabel)), &CActiveLabel::clicked, this,
            [this] { ChooseFormat(); });
    connect(qobject_cast<CActiveLabel*>(Control(kIdSource)), &CActiveLabel::clicked, this,
            [this] { ChooseSource(); });
    connect(scope_, &COscilloscope::clicked, this, [this] { ToggleOscilloscope(); });
}

// ---- Initialisation ------------------------------------------------------------------------

void CRecorderDlg::OnInitDialog() {
    // The title-bar menu belongs to the window manager here: Help, Options and About are
    // reached through the popup menu and F1.
    setWindowIcon(picture::LoadIcon(picture::kAppIcon));
    scope_->Initialise();
    location_.Attach(boxes_, LocationSettings(),
                     OutputCommandLine{commandLine_->Present != 0, commandLine_->Overwrite != 0});
    // From here on worker reports arrive as messages through sink_, so the handlers in this class
    // run on the window's thread. The owners are set before LoadInitialState, which may start the
    // workers.
    recorder_->SetOwner(&sink_, &boxes_);
    converter_->Worker().SetOwner(&sink_, &boxes_);
    SetCpuImage(0);
    timerId_ = startTimer(kTimerPeriodMs);
    toolTips_.Register(controls_);
    LoadInitialState();
    RefreshPeriodLabel();
    SetIdleTitle();
    ShowIdleControls();
    if (commandLine_->AutoRecord != 0) {
        if (Control(kIdRecord)->isEnabled()) {
            // Posted, not called: the recording starts from the event loop, after the constructor
            // has finished, and takes the same path through HandleEngineMessage as the workers'
            // reports.
            sink_.Post(WM_AUTO_RECORD, 0, 0);
        } else {
            if (env_.outcome != nullptr) env_.outcome->AutoRecordNotStarted();
            // Without a window nobody can choose a format: say why and end the run instead of
            // waiting for ever.
            if (env_.endAfterFailure) {
                boxes_.Alert(LoadString(kIdsProduct), kNoFormatForAutoRecord, MsgIcon::Warning);
                // Queued because the window is still being constructed here. The test of
                // exitRequested_ keeps an exit that was asked for in the meantime from being
                // counted a second time.
                QMetaObject::invokeMethod(
                    this, [this] { if (!exitRequested_) reject(); }, Qt::QueuedConnection);
            }
        }
    }
    ShowWelcome(GetIntItem(item::RunCounter), commandLine_->Present != 0, boxes_);
    initialised_ = true;
    MarkInitialised();
    if (commandLine_->StartMinimized != 0) setWindowState(windowState() | Qt::WindowMinimized);
}

// Picks the output format in two steps: the one named on the command line if it loads with a
// usable tag, otherwise the stored structure with its stored name. With neither, the tag stays 0,
// no capture format is derived, and the engine is not built until the user chooses a format.
void CRecorderDlg::LoadInitialState() {
    WAVEFORMATEX_EXT& output = converter_->OutputFormat();
    std::string name;
    if (!commandLine_->OutputFormatName.empty() &&
        converter_->LoadNamedFormat(commandLine_->OutputFormatName) == 0 &&
        output.format.wFormatTag != 0) {
        name = commandLine_->OutputFormatName;
    }
    if (output.format.wFormatTag == 0) {
        settings_->ReadStruct(item::WaveFormatExt, &output, sizeof output);
        name = GetStringItem(item::OutFormatName);
    }
    converter_->SetFormatName(name);
    if (output.format.wFormatTag != 0) {
        WAVEFORMATEX* capture = recorder_->CaptureFormat();
        // The capture format follows from the output format and is written straight into the
        // recorder's own structure. AdoptFormat then sizes the ring by it, so it has to be filled
        // in first.
        if (converter_->SuggestCaptureFormat(capture) == 0 && AdoptFormat() == 0) {
            converter_->ChooserSetup(capture);
            Enable(kIdRecord, true);
        }
    }
    UpdateFastButton();
    UpdateCfgButton();
    UpdateInfoButton();
    const std::string file = commandLine_->OutputFileName.empty() ? GetStringItem(item::FileName)
                                                                  : commandLine_->OutputFileName;
    SetText(kIdFileName, file);
    // SetText has just marked the template as changed; taking it over here means that the output
    // location knows the name before the first timer tick.
    ApplyTemplate();
    SetChecked(kIdWave, GetIntItem(item::FileExtension) != 1);
    scope_->SetEnabled(GetIntItem(item::EnableOscilloscope) != 0);
    ApplySettings();
}

// Reads the settings anew on each call, so a handler must store its change before it passes the
// result to location_, as SetFileType does.
OutputLocationSettings CRecorderDlg::LocationSettings() const {
    OutputLocationSettings s;
    s.fileExtension = GetIntItem(item::FileExtension);
    s.dateSep = GetStringItem(item::DateSep);
    s.timeSep = GetStringItem(item::TimeSep);
    s.useSystemDateOrder = GetIntItem(item::UseSystemDateOrder) != 0;
    s.askForOverwrite = GetIntItem(item::AskForOverwrite) != 0;
    return s;
}

// Runs at start-up and after the options sheet is closed with OK, and pushes the stored values to
// the ring, output location, converter and tray. The number of buffers is not changed here:
// OnRecord compares it and rebuilds the ring when the next recording begins.
void CRecorderDlg::ApplySettings() {
    if (GetIntItem(item::CheckFreeSpace) == 0) SetText(kIdRemaining, "?");
    ring_.splitSizeBytes =
        SplitSizeBytes(GetIntItem(item::SplitSizeValue), GetIntItem(item::SplitSizeUnit));
    ring_.closePeriodBuffers = GetIntItem(item::ClosePeriod);
    ShowSource();  // also ring.device
    ring_.fileType = GetIntItem(item::FileExtension);
    location_.SetSettings(LocationSettings());
    // The stored item and the converter's flag are opposites: a stored 1 passes 0, and a stored 0
    // passes 1.
    converter_->SetAllFormats(1 - GetIntItem(item::ShowAllFormats));
    const int fast = GetIntItem(item::QuickConvMode);
    converter_->SetFastMode(fast);
    SetChecked(kIdFast, fast != 0);
    trayFlash_ = GetIntItem(item::StstemTrayIconFlash) != 0;
    ApplyTrayMode(GetIntItem(item::ViewTapewiseIn));
    toolTips_.SetActive(GetIntItem(item::UseToolTips) != 0);
}

// An item for which GetInt writes nothing reads as 0, so callers see a missing number as zero or
// "off".
int CRecorderDlg::GetIntItem(int item) const {
    int value = 0;
    settings_->GetInt(item, value);
    return value;
}

std::string CRecorderDlg::GetStringItem(int item) const {
    std::string text;
    settings_->GetString(item, text);
    return text;
}

// ---- Engine --------------------------------------------------------------------------------

void CRecorderDlg::FreeRing() {
    // ring_ only borrows the array that headers_ owns. The borrowed pointer is cleared first so
    // that it never points at freed headers; both workers must have ended before this is called.
    ring_.headers = nullptr;
    headers_.reset();
}

// Sizes the ring by the capture format, one second per buffer. With TotalBuffTime 9 and
// BeReadyTime 1 this gives 10 + 2 = 12 buffers, of which holdCount is 2; at 176400 bytes per
// second each buffer has 176400 bytes. Returns -1, with no headers in the ring, when the format is
// unset or a count is not positive.
int CRecorderDlg::AllocateRing() {
    FreeRing();
    const WAVEFORMATEX* capture = recorder_->CaptureFormat();
    if (capture == nullptr || capture->wFormatTag == 0 || capture->nAvgBytesPerSec == 0) return -1;
    ringBuffers_ = (GetIntItem(item::TotalBuffTime) + 1) + (GetIntItem(item::BeReadyTime) + 1);
    const int ready = GetIntItem(item::BeReadyTime) + 1;
    // A negative count (from a hand-edited settings file) cannot be allocated either.
    if (ringBuffers_ <= 0 || ready <= 0) return -1;
    ring_.bufferCount = static_cast<std::uint32_t>(ringBuffers_);
    ring_.holdCount = ready;
    ring_.bufferSize = capture->nAvgBytesPerSec;
    // Comes to 1000, since a buffer holds one second; RefreshCpu measures the conversion time
    // against it. The product is formed in 64 bits because 32 bits would overflow above 4294967
    // bytes per second.
    msPerBuffer_ = static_cast<std::uint32_t>(std::uint64_t{ring_.bufferSize} * 1000 /
                                              capture->nAvgBytesPerSec);
    headers_ = std::make_unique<wavein::WAVEHDR[]>(static_cast<std::size_t>(ringBuffers_));
    ring_.headers = headers_.get();
    return 0;
}

int CRecorderDlg::RebuildEngine() {
    // The threads end before the header array they use is replaced.
    recorder_->Stop();
    converter_->Worker().Stop();
    AllocateRing();
    recorder_->Start();
    converter_->Worker().Start();
    // Priorities belong to the threads, so they are set again after each restart.
    ApplyPriorities();
    return 0;
}

int CRecorderDlg::DescribeFormat() {
    std::string details, tagName;
    if (converter_->GetFormatTexts(details, tagName) != 0) return -1;
    // This label is more than display: FixExtension reads its text back and hands it to the output
    // location. The format must therefore be described before the extension is fitted.
    SetText(kIdFormatLabel, tagName + "\n" + details);
    return 0;
}

// Makes a new format take effect: label first, then the ring and workers, then the oscilloscope's
// sample layout. If the converter cannot describe the format, it returns -1 before the running
// engine is touched.
int CRecorderDlg::AdoptFormat() {
    if (DescribeFormat() != 0) return -1;
    RebuildEngine();
    const WAVEFORMATEX* capture = recorder_->CaptureFormat();
    if (capture->wFormatTag == 0) return -1;
    // Sixteen-bit stereo sets both flags, giving 3; sixteen-bit mono gives 2 and eight-bit mono 0.
    unsigned flags = 0;
    if (capture->nChannels == 2) flags |= COscilloscope::kFormatStereo;
    if (capture->wBitsPerSample == 16) flags |= COscilloscope::kFormatSixteenBit;
    scope_->SetFormat(flags);
    return 0;
}

void CRecorderDlg::ChooseFormat() {
    WAVEFORMATEX* capture = recorder_->CaptureFormat();
    // A result other than 0 means that no new format was taken, so the engine, the buttons and the
    // stored format stay as they are.
    if (converter_->RunFormatChooser(this, capture) != 0) return;
    AdoptFormat();
    UpdateFastButton();
    UpdateCfgButton();
    UpdateInfoButton();
    FixExtension();
    // LoadInitialState reads this structure back with the same size and pairs it with the name
    // stored below, so the two are written together.
    settings_->WriteStruct(item::WaveFormatExt, &converter_->OutputFormat(),
                           sizeof(WAVEFORMATEX_EXT));
    settings_->SetString(item::OutFormatName, converter_->FormatName());
    Enable(kIdRecord, true);
}

// The converter's queries answer 0 for "available", here and in the two functions below, hence the
// comparison with 0.
void CRecorderDlg::UpdateFastButton() { Enable(kIdFast, converter_->QueryRealtime() == 0); }
void CRecorderDlg::UpdateCfgButton() { Enable(kIdConfig, converter_->QueryConfiguration() == 0); }
void CRecorderDlg::UpdateInfoButton() { Enable(kIdInfo, converter_->QueryDetails() == 0); }

void CRecorderDlg::ApplyPriorities() {
    const PriorityChoice choice = PrioritiesFromSettings(*settings_);
    // Linux keeps one nice value per thread and the process class sets all of them, so the
    // class goes first and the thread priorities are laid over it.
    sync::SetProcessClass(choice.process);
    auto level = [](sync::ThreadPriority p) {
        return p == sync::ThreadPriority::AboveNormal ? 1
               : p == sync::ThreadPriority::Highest   ? 2
                                                      : 0;
    };
    // The options sheet can lead here before any format was chosen, when the workers may have no
    // thread yet; they then get their priorities from RebuildEngine.
    if (recorder_->HasThread()) recorder_->SetPriority(level(choice.recordingThread));
    if (converter_->Worker().HasThread())
        converter_->Worker().SetPriority(level(choice.conversionThread));
    // The window's own thread was also changed by the process class above, so its value is set
    // after it.
    sync::SetThreadNice(sync::CurrentThreadId(), sync::NiceValue(choice.userInterfaceThread));
}

// ---- File name and modes -------------------------------------------------------------------

void CRecorderDlg::ApplyTemplate() {
    location_.SetTemplate(ControlText(kIdFileName).toStdString());
    templateDirty_ = false;
}

void CRecorderDlg::Browse() {
    // The file type's filter exists once a format was chosen or the type switched; before,
    // only "All" is offered (a leading empty pair would end the list at once).
    const std::string& typeFilter = location_.DialogFilter();
    const std::string pairs =
        (typeFilter.empty() ? std::string() : typeFilter + "|") + LoadString(kIdsAllFilter) + "|";
    const QString filter = QString::fromStdString(QtFileDialogFilter(pairs));
    std::string path;
    if (env_.saveDialog) {
        path = env_.saveDialog(this, filter);
    } else {
        path = QFileDialog::getSaveFileName(this, QString(), QString(), filter).toStdString();
    }
    // An empty path means that the dialog was cancelled; the field and the template keep their
    // contents.
    if (path.empty()) return;
    SetText(kIdFileName, path);
    ApplyTemplate();
}

// Type 0 goes with the pressed state of the kIdWave button and 1 with the released one, matching
// how LoadInitialState sets the button. The setting is stored first because LocationSettings reads
// it back.
void CRecorderDlg::SetFileType(int type) {
    settings_->SetInt(item::FileExtension, type);
    ring_.fileType = type;
    location_.SetSettings(LocationSettings());
    FixExtension();
}

void CRecorderDlg::FixExtension() {
    // Works on the text in the field, not on the last applied template, so typing that no timer
    // tick has picked up yet is kept. The field is rewritten only when the output location reports
    // a change.
    if (location_.ApplyFileType(ControlText(kIdFileName).toStdString(),
                                ControlText(kIdFormatLabel).toStdString())) {
        SetText(kIdFileName, location_.Template());
    }
}

void CRecorderDlg::StoreFastMode() {
    const int fast = IsChecked(kIdFast) ? 1 : 0;
    settings_->SetInt(item::QuickConvMode, fast);
    converter_->SetFastMode(fast);
}

void CRecorderDlg::ApplyBufferMode() {
    const int flag = IsChecked(kIdBufferMode) ? 1 : 0;
    recorder_->SetBufferMode(flag);
    converter_->Worker().SetBufferMode(flag);
}

void CRecorderDlg::ToggleOscilloscope() {
    // The stored setting is the state being flipped, so the display and the next program start
    // agree.
    const int enabled = GetIntItem(item::EnableOscilloscope) == 0 ? 1 : 0;
    settings_->SetInt(item::EnableOscilloscope, enabled);
    scope_->SetEnabled(enabled != 0);
}

// ---- Record, pause, stop, exit -------------------------------------------------------------

void CRecorderDlg::OnRecord() {
    if (destroyed_) return;
    stopPresses_ = 0;
    // This must stay the same sum as in AllocateRing; if the two differed, each press would
    // rebuild the engine. When TotalBuffTime goes from 9 to 14 with BeReadyTime 1, wanted is 17
    // against 12 and the ring is rebuilt before recording.
    const int wanted = (GetIntItem(item::TotalBuffTime) + 1) + (GetIntItem(item::BeReadyTime) + 1);
    if (ringBuffers_ != wanted) RebuildEngine();
    ApplyBufferMode();
    StoreFastMode();
    ApplyTemplate();
    // The output location has refused, and no worker has been asked to start. cycleRunning_ is
    // still false, which is how the WM_AUTO_RECORD case recognises the refusal.
    if (location_.PrepareForRecording() != 0) return;
    converter_->SetFileName(location_.ExpandedName());
    // The headers are prepared while neither worker has been asked to run. Only the converter is
    // started here; the recorder follows in OnWorkerStarted, so that the output side is up before
    // sound arrives.
    recorder_->SetupHeaders();
    cycleRunning_ = true;
    converter_->Worker().RequestStart();
}

void CRecorderDlg::OnPause() {
    if (destroyed_) return;
    recorder_->RequestPause();
}

// Saves how far the recording had come and how far it lagged behind the clock. With startClock_
// 5000 and a pause at 65000 ms, 6000 hundredths have elapsed; if 5950 are recorded, the lag is 50.
// Without force, nothing is saved while the stream state is 0 or the recorder is already paused.
void CRecorderDlg::PauseSnapshot(bool force) {
    const auto recorded = static_cast<std::int64_t>(recorder_->Position());
    if (recorded < 0) return;
    if ((converter_->StreamState() == 0 || recorder_->Status() == CRecordThread::kStatusPaused) &&
        !force)
        return;
    const std::int64_t elapsedCs = (ProcessClockMs() - startClock_) / 10;
    const std::int64_t recordedCs = static_cast<std::int64_t>(
        BytesToHundredths(static_cast<std::uint64_t>(recorded), recorder_->CaptureFormat()));
    gPausedRecordedCs = recordedCs;
    gPausedLagCs = elapsedCs - recordedCs;
}

void CRecorderDlg::SetWaitCursor(bool on) { waitCursor_.Set(on); }

// Only asks for the stop and returns; the window becomes idle when the converter reports that it
// has ended. Until then stopping_ makes a further engine error leave the recorder alone.
void CRecorderDlg::StopRecording() {
    stopping_ = true;
    SetWaitCursor(true);
    // Lowers the whole process while the stop is under way. OnWorkerStopped applies the configured
    // priorities again.
    sync::SetProcessClass(sync::ProcessClass::Idle);
    // The command line's Present flag holds only up to the first stop; later recordings pass false
    // to the output location, while Overwrite stays in force.
    commandLine_->Present = 0;
    location_.SetCommandLine(OutputCommandLine{false, commandLine_->Overwrite != 0});
    recorder_->RequestStop();
}

void CRecorderDlg::OnStopButton() {
    if (destroyed_) return;
    StopRecording();
    const int state = converter_->StreamState();
    // Only presses in these two stream states are counted, and OnRecord resets the count. The
    // second press switches both workers to buffer mode 1, the third merely repeats the stop
    // request, and from the fourth on the workers are stopped and the engine is rebuilt.
    if (state == 2 || state == 3) {
        ++stopPresses_;
        if (stopPresses_ == 2) {
            recorder_->SetBufferMode(1);
            converter_->Worker().SetBufferMode(1);
        }
        if (stopPresses_ >= 4) RebuildEngine();
    }
}

// Reached from the Exit button, the menu, the title bar and, through QDialog, the Escape key. The
// first two attempts only note the wish and ask for a stop; the window closes in OnWorkerStopped,
// once the converter has finished. The third closes at once.
void CRecorderDlg::reject() {
    if (destroyed_) return;
    ++gExitAttempts;
    if (gExitAttempts >= 3) {
        EndDialog(QDialog::Rejected);
        return;
    }
    exitRequested_ = true;
    StopRecording();
}

void CRecorderDlg::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    // The close is refused here and treated as an exit request, since the workers must finish
    // first. Once OnDestroy has run, a close event is accepted.
    event->ignore();
    reject();
}

bool CRecorderDlg::OnDropFiles(const QList<QUrl>& urls) {
    const QString path = FirstDroppedLocalFile(urls);
    if (path.isEmpty()) return false;
    OnDropFile(path);
    return true;
}

void CRecorderDlg::OnDropFile(const QString& path) {
    // A running recording keeps its file: only the template changes (the field is disabled
    // then, the drop reaches it all the same).
    if (destroyed_) return;
    SetText(kIdFileName, path.toStdString());
    ApplyTemplate();
}

void CRecorderDlg::EndDialog(int result) {
    // The engine is shut down and the settings are saved before the dialog's loop is allowed to
    // return. done is called directly because reject would only ask for another stop.
    OnDestroy();
    QDialog::done(result);
}

void CRecorderDlg::OnDestroy() {
    if (destroyed_) return;
    // Set before anything else, so that worker messages still on their way, timer ticks and
    // commands find it and return.
    destroyed_ = true;
    // The name and the fast mode are read from the controls and have to be stored before SaveAll
    // writes the settings.
    settings_->SetString(item::FileName, ControlText(kIdFileName).toStdString());
    StoreFastMode();
    settings_->SaveAll();
    // Both workers end before FreeRing below, because they use the header array.
    recorder_->Stop();
    converter_->Worker().Stop();
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
    FreeRing();
    inhibitor_->RecordingStopped();  // also when a third Exit did not wait for the stop
    DeleteTrayIcon(kTrayIconId);
    SetWaitCursor(false);
}

// ---- Menus --------------------------------------------------------------------------------

RecordingMenuState CRecorderDlg::PopupMenuState() const {
    RecordingMenuState state;
    state.paused = recorder_->Status() == CRecordThread::kStatusPaused;
    state.recordEnabled = Control(kIdRecord)->isEnabled();
    state.pauseEnabled = Control(kIdPause)->isEnabled();
    return state;
}

void CRecorderDlg::OnMenuCommand(int command) { OnCommand(command); }

void CRecorderDlg::OnHelp() { CHelpDialog::ShowHelp(); }

void CRecorderDlg::OnCommand(int command) {
    if (destroyed_) return;
    switch (command) {
        case kIdRecord:
            // A menu command does not pass through the button, so the button's state is checked
            // here. Stop and Exit are accepted in any state.
            if (Control(kIdRecord)->isEnabled()) OnRecord();
            break;
        case kIdPause:
            if (Control(kIdPause)->isEnabled()) OnPause();
            break;
        case kIdStop:
            OnStopButton();
            break;
        case kIdExit:
            reject();
            break;
        case kCmdAbout: {
            CAboutDialog about(*env_.shell, boxes_, this);
            about.exec();
            break;
        }
        case kCmdHelp:
            CHelpDialog::ShowHelp();
            break;
        case kCmdOptions: {
            COptionsPropertySheet sheet(settings_.get(), boxes_, WaveInDeviceList(waveIn_), this);
            // Only OK applies anything. Priorities and settings take effect at once, apart from a
            // new buffer count, which waits for the next recording.
            if (sheet.DoModal() == COptionsPropertySheet::kIdOk) {
                ApplyPriorities();
                ApplySettings();
            }
            break;
        }
        default:
            break;
    }
}

// ---- Period --------------------------------------------------------------------------------

void CRecorderDlg::PeriodCheck() {
    if (commandLine_->Period <= 0) return;
    if (!PeriodExpired(ProcessClockMs(), startClock_, commandLine_->Period)) return;
    // Cleared before the stop, because the timer goes on ticking, also under the modal countdown
    // below; otherwise each tick would find the period expired again.
    commandLine_->Period = 0;
    StopRecording();
    RefreshPeriodLabel();
    if (commandLine_->AutoExit == 0) return;
    // AutoExit 0 leaves the window open and 1 only exits. From 2 on the countdown is shown first,
    // with the value reduced by one: 3 passes 2. The exit follows however the countdown ends.
    if (commandLine_->AutoExit >= 2) {
        // Modal inside the timer message: the workers' messages go on arriving meanwhile.
        CShutdownDlg countdown(commandLine_->AutoExit - 1, *env_.power, boxes_, this);
        if (env_.runShutdown)
            env_.runShutdown(countdown);
        else
            countdown.exec();
    }
    reject();
}

// ---- Titles and control states -------------------------------------------------------------

void CRecorderDlg::SetIdleTitle() {
    setWindowTitle(QString::fromStdString(LoadString(kIdsProduct) + " " + LoadString(kIdsVersion)));
}

void CRecorderDlg::SetRecordingTitle() {
    setWindowTitle(
        QString::fromStdString(BaseName(converter_->FileName()) + " - " + LoadString(kIdsProduct)));
}

void CRecorderDlg::ShowRecordingControls() {
    // Fetched before the loop, because Qt takes the focus away from a widget that is disabled. If
    // one of these controls had it, Pause receives it, so the keyboard still has a useful target.
    QWidget* focus = focusWidget();
    bool moveFocus = false;
    for (int id : {kIdRecord, kIdWave, kIdFileName, kIdBrowse, kIdFormatLabel, kIdFast}) {
        if (Control(id) == focus) moveFocus = true;
        Enable(id, false);
    }
    if (moveFocus) Control(kIdPause)->setFocus();
}

void CRecorderDlg::ShowIdleControls() {
    // Record depends on a valid capture format, and OnInitDialog tests this button to decide
    // whether an automatic recording can start.
    Enable(kIdRecord, converter_->IsCaptureFormatValid() == 0);
    for (int id : {kIdWave, kIdFileName, kIdBrowse, kIdFormatLabel}) Enable(id, true);
    UpdateFastButton();
    SetCpuImage(0);
    SetText(kIdCpuUsage, "-");
    SetText(kIdQueue, "-");
    queueShown_ = -1;  // the next count is written over the "-"
}

// Takes an index from 0 to 5, matching the six pictures set up in BuildControls.
void CRecorderDlg::SetCpuImage(int index) {
    cpuImage_ = index;
    qobject_cast<CImageStatic*>(Control(kIdCpuIndicator))->Select(index);
}

// ---- Messages ------------------------------------------------------------------------------

bool CRecorderDlg::event(QEvent* event) {
    if (event->type() == EngineMessageEvent::EventType()) {
        // The event type is registered for this class alone, so the comparison above makes the
        // cast valid.
        const auto* m = static_cast<EngineMessageEvent*>(event);
        HandleEngineMessage(m->message, m->wParam, m->lParam);
        return true;
    }
    return QDialog::event(event);
}

void CRecorderDlg::HandleEngineMessage(std::uint32_t message, std::intptr_t wParam,
                                       std::intptr_t lParam) {
    if (destroyed_) return;
    switch (message) {
        case WM_ENGINE_ERROR:
            if (env_.outcome != nullptr) env_.outcome->EngineErrorEndedRecording();
            // A failure met on the way to a stop (a device that does not close): the stop
            // under way ends the recording. Asking the recorder once more would bring a second
            // stop report, late enough to end the next recording as soon as it starts.
            if (stopping_) {
                // Set directly, without reject(): the stop under way then closes the window in
                // OnWorkerStopped, and no second stop is requested.
                if (env_.endAfterFailure) exitRequested_ = true;
                break;
            }
            // Once only: a third Exit attempt would end without finishing the file.
            if (env_.endAfterFailure && !exitRequested_)
                reject();
            else
                StopRecording();
            break;
        case WM_AUTO_RECORD:
            OnRecord();
            // Refused by the output location (the file cannot be created, or not replaced).
            if (!cycleRunning_) {
                if (env_.outcome != nullptr) env_.outcome->AutoRecordNotStarted();
                if (env_.endAfterFailure && !exitRequested_) reject();
            }
            break;
        case WM_WORKER_STARTED:
            OnWorkerStarted(wParam);
            break;
        case WM_WORKER_STOPPED:
            OnWorkerStopped(wParam);
            break;
        case WM_WORKER_PAUSED:
            OnWorkerPaused(lParam);
            break;
        case WM_REC_POSITION:
            OnRecPosition();
            break;
        case WM_CONV_PROGRESS:
            OnConvProgress(lParam);
            break;
        case WM_FILE_SPLIT:
            OnFileSplit();
            break;
        default:
            break;
    }
}

void CRecorderDlg::OnWorkerStarted(std::intptr_t workerId) {
    if (workerId == kConvertWorkerId) {
        // The clock starts with the converter, shortly before the capture, so the time the device
        // needs to start counts as lag in PauseSnapshot.
        startClock_ = ProcessClockMs();
        recorder_->RequestStart();
    } else if (workerId == kRecordWorkerId) {
        // Only once the capture runs, so that a recording whose device fails takes no lock
        // (and a slow system bus never delays the capture start).
        inhibitor_->RecordingStarted(converter_->FileName());
        ShowRecordingControls();
        SetRecordingTitle();
    }
}

void CRecorderDlg::OnWorkerStopped(std::intptr_t workerId) {
    if (workerId == kRecordWorkerId) {
        // The converter is stopped only after the recorder has ended, so that it can still receive
        // the last buffers.
        converter_->Worker().RequestStop();
    } else if (workerId == kConvertWorkerId) {
        inhibitor_->RecordingStopped();
        stopping_ = false;
        cycleRunning_ = false;
        SetWaitCursor(false);
        // Shows the final recorded length, which may have grown since the last position message.
        RefreshRecordingTime();
        ShowIdleControls();
        SetIdleTitle();
        ApplyPriorities();
        // Comes last, because EndDialog stops the workers and frees the ring that the lines above
        // may still ask about.
        if (exitRequested_) EndDialog(QDialog::Rejected);
    }
}

void CRecorderDlg::OnWorkerPaused(std::intptr_t result) {
    if (result == 1) {
        PauseSnapshot(true);
    } else {
        // Moves the start forward by the length of the pause, so the paused time does not count
        // towards the period. Continuing the example at PauseSnapshot, a resume at 100000 ms gives
        // 100000 - (5950 + 50) * 10 = 40000, and again 60 seconds have elapsed.
        startClock_ = ProcessClockMs() - (gPausedRecordedCs + gPausedLagCs) * 10;
    }
}

void CRecorderDlg::OnRecPosition() {
    RefreshRecordingTime();
    RefreshLost();
    RefreshQueue();
}

void CRecorderDlg::OnConvProgress(std::intptr_t milliseconds) {
    // The device hands back its empty buffers after the recorder's stop, and the converter
    // reports them after its own: they must not overwrite the idle display.
    if (!cycleRunning_) return;
    RefreshSize();
    RefreshWrittenTime();
    RefreshQueue();
    RefreshCpu(static_cast<std::uint32_t>(milliseconds));
}

void CRecorderDlg::OnFileSplit() {
    SetRecordingTitle();
    // Renews the lock under the new file's name, but only if one is held, so a split does not take
    // a lock by itself.
    if (inhibitor_->Held()) inhibitor_->RecordingStarted(converter_->FileName());
}

// ---- Status display ------------------------------------------------------------------------

void CRecorderDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId_ || destroyed_) {
        QDialog::timerEvent(event);
        return;
    }
    OnTimer();
}

void CRecorderDlg::OnTimer() {
    RefreshState();
    // The state field is refreshed on each tick, while the file name and the free space wait for
    // this slower beat, which spares the disk query. PeriodCheck stays last since it can open a
    // modal dialog or begin the exit.
    if (slowTicks_.Tick()) {
        if (templateDirty_) ApplyTemplate();
        if (GetIntItem(item::CheckFreeSpace) != 0) {
            freeSpace_ = location_.FreeSpace();
            RefreshRemaining();
        }
    }
    PeriodCheck();
}

void CRecorderDlg::RefreshState() {
    const StateField::Refresh r = stateField_.Tick(
        converter_->StreamState(), recorder_->Status() == CRecordThread::kStatusPaused, trayFlash_);
    // Text and icon are reported separately and only when they need writing, so an unchanged state
    // costs no repaint.
    if (r.text) SetText(kIdState, *r.text);
    if (r.icon != StateField::Icon::Unchanged) SetTrayIcon(r.icon == StateField::Icon::Recording);
}

void CRecorderDlg::RefreshRecordingTime() {
    SetText(kIdRecordingTime,
            TimeText(BytesToHundredths(recorder_->Position(), recorder_->CaptureFormat())));
}

// Bytes written are in the output format, bytes recorded in the capture format; each count must be
// converted with its own format or the two times would not be comparable.
void CRecorderDlg::RefreshWrittenTime() {
    SetText(kIdWrittenTime, TimeText(BytesToHundredths(converter_->BytesWritten(),
                                                       &converter_->OutputFormat().format)));
}

void CRecorderDlg::RefreshSize() { SetText(kIdSize, SizeText(converter_->BytesWritten())); }

void CRecorderDlg::RefreshRemaining() {
    const WAVEFORMATEX* output = &converter_->OutputFormat().format;
    const std::uint64_t value = RemainingHundredths(freeSpace_, location_.MaxFileSize(), output);
    if (remainingShown_ && value == shownRemaining_) return;
    remainingShown_ = true;
    shownRemaining_ = value;
    SetText(kIdRemaining, RemainingText(value, IsUsableForRemaining(output)));
}

void CRecorderDlg::RefreshQueue() {
    const int queued = recorder_->Pending();
    // Called for both position and progress messages, so an unchanged count is skipped.
    // ShowIdleControls sets queueShown_ to -1, which no real count equals.
    if (queued == queueShown_) return;
    queueShown_ = queued;
    SetText(kIdQueue, std::to_string(queued));
}

void CRecorderDlg::RefreshLost() { SetText(kIdLost, std::to_string(recorder_->LostPieces())); }

void CRecorderDlg::RefreshCpu(std::uint32_t milliseconds) {
    // Compares the conversion time of a buffer with the time the buffer lasts: 250 ms against 1000
    // ms is a quarter. When no percentage can be given, the text and picture stay as they were.
    const auto percent = CpuPercent(milliseconds, msPerBuffer_);
    if (!percent) return;
    SetText(kIdCpuUsage, CpuPercentText(*percent));
    SetCpuImage(CpuIndicatorLevel(*percent));
}

void CRecorderDlg::RefreshPeriodLabel() {
    const PeriodLabel label = PeriodLabelFor(commandLine_->Period);
    SetText(kIdPeriod, label.text);
    Enable(kIdPeriod, label.enabled);
}

// ---- Source, mixer, play -------------------------------------------------------------------

void CRecorderDlg::ChooseSource() {
    CAudioSourceDlg dialog(recorder_->WaveIn(), this);
    dialog.selection = GetIntItem(item::RecordingDevice);
    const bool ok =
        env_.runAudioSource ? env_.runAudioSource(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return;
    settings_->SetInt(item::RecordingDevice, dialog.selection);
    // Writes this one item at once; other changes wait for SaveAll in OnDestroy.
    settings_->SaveItem(item::RecordingDevice);
    ShowSource();
}

// The stored number is one higher than the device index, because 0 stands for any device: a stored
// 3 asks for the name of device 2. The number goes to the ring in every case; if the name cannot
// be read, the label keeps its previous text.
void CRecorderDlg::ShowSource() {
    const int device = GetIntItem(item::RecordingDevice);
    ring_.device = device;
    if (device == 0) {
        SetText(kIdSource, CAudioSourceDlg::AnyDeviceText().toStdString());
    } else if (device == -1) {
        boxes_.Ask("", "selected RecDevice < 0  -  this feature is not available", MsgIcon::None,
                   MsgButtons::Ok);
    } else if (device > 0) {
        std::string name;
        if (recorder_->WaveIn().ProductName(static_cast<std::uint32_t>(device - 1), &name) ==
            wavein::MMSYSERR_NOERROR)
            SetText(kIdSource, name);
    }
}
void CRecorderDlg::StartMixer() {
    std::string path = GetStringItem(item::MixerPath);
    std::string args = GetStringItem(item::MixerArg);
    // An empty path is fetched again with the third argument true, and the result is stored. The
    // arguments are replaced only along with the path and only if they are empty too, so arguments
    // the user has set are kept.
    if (path.empty()) {
        settings_->GetString(item::MixerPath, path, true);
        settings_->SetString(item::MixerPath, path);
        if (args.empty()) {
            settings_->GetString(item::MixerArg, args, true);
            settings_->SetString(item::MixerArg, args);
        }
    }
    std::string program = path;
    // program starts as the path and is passed by address, so the message below names whatever
    // StartProgram left in it.
    const ShellResult result = StartProgram(*env_.shell, path, args, &program);
    if (!result.ok) {
        boxes_.Ask(LoadString(kIdsProduct),
                   LoadString(kIdsExecute) + ":   " + program + " " + args + "\n\n" + result.reason,
                   MsgIcon::Warning, MsgButtons::Ok);
    }
}

void CRecorderDlg::PlayRecording() {
    // Before the first recording there may be no expanded name yet; applying the field's text
    // gives the output location a chance to form one.
    if (location_.ExpandedName().empty()) ApplyTemplate();
    const std::string name = location_.ExpandedName();
    const ShellResult result = env_.shell->Open(name);
    if (!result.ok) {
        boxes_.Ask(LoadString(kIdsProduct),
                   LoadString(kIdsPlay) + ":   " + name + "\n\n" + result.reason, MsgIcon::Warning,
                   MsgButtons::Ok);
    }
}

}  // namespace tw
