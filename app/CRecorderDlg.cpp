/*
 * Runs the main window of the recorder: it builds the controls from a template, connects their
 * clicks, and carries settings and command line into a shared buffer ring, a recorder, a converter
 * and the output location. Clicks, menu commands and exit requests go to a RecordingController,
 * which reports back through the RecordingListener interface of this class. Messages of the engine
 * arrive as posted events in event(), while a timer refreshes the state and the free space.
 * Closing is a request: reject() counts an exit attempt, and the window ends in OnDestroy, which
 * stores the settings and shuts the controller down once.
 */
#include "app/CRecorderDlg.h"

#include <unistd.h>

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
#include <optional>

#include "app/CAboutDialog.h"
#include "app/CHelpDialog.h"
#include "app/COptionsPropertySheet.h"
#include "app/CShutdownDlg.h"
#include "app/Priorities.h"
#include "app/RunOutcome.h"
#include "app/WaveInDeviceList.h"
#include "app/Welcome.h"
#include "engine/EngineMessages.h"
#include "formats/qt/CDriverDetailsDlg.h"
#include "output/CRecordingOutput.h"
#include "output/FreeSpace.h"
#include "platform/codec/CodecDriver.h"
#include "platform/codec/qt/QtCodecDialogs.h"
#include "platform/shell/ProgramStart.h"
#include "platform/sync/Clock.h"
#include "platform/sync/Priority.h"
#include "platform/wavein/WaveInChoice.h"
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
#include "ui/FileNameText.h"

namespace tw {
namespace {

// Once per process, never reset.
const std::uint64_t gProcessStartMs = sync::TickCount64();

constexpr unsigned kIdsProduct = kIdsProductName;
constexpr unsigned kIdsVersion = 2;
constexpr unsigned kIdsAllFilter = 1128;
// Where a user without the default mixer sets another one.
constexpr const char* kOtherMixerHint =
    "\n\nAnother mixer program and its parameters can be set in Options, page Misc.";
constexpr unsigned kIdsPlay = 1143;
constexpr unsigned kIdsExecute = 1145;

// Shown by a windowless automatic recording that has no usable output format.
constexpr const char* kNoFormatForAutoRecord =
    "No usable output format is set, so the automatic recording cannot start. Name one with "
    "/OFFORM, or choose one once in the window.";

// "rec/a.mp3" gives "a.mp3" (the last slash is at 3, the rest starts at 4). A name without a slash
// comes back whole, and a path that ends in a slash gives an empty string.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Milliseconds since the start value taken during static initialisation, so the controller, which
// gets this function as its clock, counts from about zero and not from the system's tick count.
std::int64_t CRecorderDlg::ProcessClockMs() {
    return static_cast<std::int64_t>(sync::TickCount64() - gProcessStartMs);
}

int CRecorderDlg::ExitAttempts() { return RecordingController::ExitAttempts(); }

// The order of construction follows the dependencies: controls, recorder, converter, controller,
// formats, settings, command line. OnInitDialog comes last because it uses all of them. It still
// runs inside the constructor, so whatever it posts is delivered once an event loop runs.
CRecorderDlg::CRecorderDlg(RecorderDlgEnvironment environment, QWidget* parent)
    : CTrayIconDialog(parent), env_(std::move(environment)), boxes_(*env_.boxes), sink_(this) {
    assert(env_.boxes != nullptr && env_.makeConverter && env_.shell != nullptr &&
           env_.power != nullptr);
    // Must precede the recorder: this call creates scope_, which the recorder is given two lines
    // below.
    BuildControls();
    waveIn_ = env_.waveIn ? env_.waveIn : wavein::CreateWaveInService();
    recorder_ = std::make_unique<CRecordThread>(&ring_, scope_, waveIn_);
    converter_ = env_.makeConverter(&ring_);
    RecordingListener& listener = *this;
    controller_ = std::make_unique<RecordingController>(ring_, *recorder_, *converter_, listener,
                                                        [] { return ProcessClockMs(); });
    if (env_.codecDialogs == nullptr) ownDialogs_ = std::make_unique<codec::QtCodecDialogs>(this);
    // The error callback hands codec errors to the converter, so that they take the same way as
    // errors of the conversion itself. It uses converter_ when it is called, so the converter has
    // to exist by then.
    formats_ = std::make_unique<COutputFormat>(
        env_.codecDialogs != nullptr ? env_.codecDialogs : ownDialogs_.get(),
        [this](ConvertErrorKind kind, unsigned operationId, long code, const std::string& text) {
            converter_->ReportConvertError(kind, operationId, code, text);
        });
    formats_->SetConverterQueries({[this] { return converter_->Worker().HasThread(); },
                                   [this] { return converter_->RecordingDriverId(); }});
    // "Only supported for recording" asks the input device chosen now.
    formats_->SetCanRecord([this](const WAVEFORMATEX& capture) {
        wavein::WaveInFormat format;
        format.formatTag = capture.wFormatTag;
        format.channels = capture.nChannels;
        format.sampleRate = capture.nSamplesPerSec;
        format.avgBytesPerSec = capture.nAvgBytesPerSec;
        format.blockAlign = capture.nBlockAlign;
        format.bitsPerSample = capture.wBitsPerSample;
        // ring_.device counts from 1, the service's ids from 0: device 3 asks id 2. Values below 1
        // (0 for any device, -1 for none) ask the wave mapper.
        const std::uint32_t id =
            ring_.device >= 1 ? static_cast<std::uint32_t>(ring_.device - 1) : wavein::kWaveMapper;
        return wavein::CanRecordIn(*waveIn_, id, format);
    });
    settings_ = std::make_unique<CSettings>(env_.settingsPath);
    // A window would have shown the defaults in the options; a log says what was replaced.
    if (env_.endAfterFailure)
        for (const CSettings::Correction& c : settings_->Corrections())
            boxes_.Alert(LoadString(kIdsProduct), CSettings::Describe(c), MsgIcon::Warning);
    commandLine_ = std::make_unique<CCommandLineOptions>(env_.arguments, boxes_);
    inhibitor_ = std::make_unique<RecordingInhibitor>(*env_.power);
    BindCommands();
    OnInitDialog();
}

// Does nothing more when EndDialog already ran OnDestroy. Otherwise the settings are stored here,
// while the members and the child widgets they are read from still exist: QWidget deletes its
// children after this body.
CRecorderDlg::~CRecorderDlg() { OnDestroy(); }

// ---- Controls ----------------------------------------------------------------------------

void CRecorderDlg::BuildControls() {
    // With CustomizeWindowHint the title bar gets just the parts named here. There is no maximise
    // button, which fits the fixed size set below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    const DialogTemplate& dialog = MainDialogTemplate();
    // The template is measured in dialog units, which depend on the font: another font scales the
    // window and its controls together.
    const DialogUnits units = DialogUnitsOf(font());
    setFixedSize(DialogSize(units, dialog));

    for (const ControlTemplate& c : dialog.controls) {
        const QRect r = ControlRect(units, c);
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        switch (c.controlClass) {
            case ControlClass::Label: {
                auto* label = new QLabel(text, this);
                Qt::Alignment a = Qt::AlignTop;
                // Centre wins when a template entry carries both the centre and the right style;
                // with neither, the text is left-aligned.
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
                label->Attach();  // the hand cursor
                // A long device name is cut, with the whole name in its tooltip.
                label->SetElideRight(c.id == kIdSource);
                w = label;
                break;
            }
            case ControlClass::BitmapButton:
            case ControlClass::BitmapToggle: {
                // The button takes the size of its picture, at the box's top-left.
                auto* button = new CBitmapButtonPlus(this);
                button->setText(text);  // the mnemonic; the text itself is not drawn
                button->move(r.topLeft());
                // The pictures come from a separate table, matched by control id. A button without
                // an entry there stays without pictures, so a new bitmap button needs a line in
                // both tables.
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
                // QDialog makes its push buttons auto-default, so that Enter would press whichever
                // has the focus. Switched off, Enter goes to the template's default button.
                button->setAutoDefault(false);
                button->setDefault(c.controlClass == ControlClass::DefaultPushButton);
                button->setGeometry(r);
                w = button;
                break;
            }
            case ControlClass::ImageStatic: {
                auto* image = new CImageStatic(this);
                image->move(r.topLeft());
                // Six pictures, so SetCpuImage may be given 0 to 5; 0 is the one of the idle
                // display.
                image->SetCount(6);
                for (int i = 0; i < 6; ++i) image->SetImage(i, picture::kCpuIndicator[i]);
                image->ReloadImages();
                w = image;
                break;
            }
            case ControlClass::Oscilloscope: {
                scope_ = new COscilloscope(this);
                // The template gives just the position here; the size is the oscilloscope's own.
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
        // Classes in the last group of the switch create no widget and are passed over.
        if (w == nullptr) continue;
        if ((c.style & kStyleDisabled) != 0) w->setEnabled(false);
        // The map is what Control() searches, so a control without an id cannot be reached later.
        // Should an id occur twice, the later widget replaces the earlier one in the map.
        if (c.id != kNoId) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls_[c.id] = w;
        }
    }
}

// Null for an id the template does not hold. SetText, Enable, IsChecked and SetChecked put up with
// that, but several callers use the result directly (kIdRecord, kIdPause, kIdCpuIndicator), so
// those controls must stay in the template.
QWidget* CRecorderDlg::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Empty for an unknown id and for a widget that is no label, edit or button.
QString CRecorderDlg::ControlText(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return {};
}

// The file name field holds bytes as the file system has them (FileNameText.h).
std::string CRecorderDlg::FileNameFromControl() const {
    return TextToFileName(ControlText(kIdFileName));
}

// A changed text fires textChanged, which sets templateDirty_. Callers that want the new name to
// count at once call ApplyTemplate afterwards, as Browse and OnDropFile do; otherwise the next
// slow tick of the timer applies it.
void CRecorderDlg::SetFileNameText(const std::string& name) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(kIdFileName))) {
        edit->setText(FileNameToText(name));
    }
}

void CRecorderDlg::SetText(int id, const std::string& text) {
    QWidget* w = Control(id);
    const QString value = QString::fromStdString(text);
    // CActiveLabel is tried before QLabel because its text has to go through its own SetText,
    // which deals with the cutting. The tooltip is chosen after that, when Elided() speaks of the
    // new text: the whole name if it was cut, else the usual hint.
    if (auto* active = qobject_cast<CActiveLabel*>(w)) {
        active->SetText(value);
        if (id == kIdSource)
            active->setToolTip(active->Elided() ? value
                                                : QString::fromStdString(LoadString(kIdSource)));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value);
}

// False also for an id that is missing or belongs to no bitmap button.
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
    // Looks the button up by id, so BuildControls must have run. With `this` as the context
    // object, the connections end with the window.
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
        if (formats_->ConfigureDriver(false) != 0) UpdateFastButton();
    });
    // The details window is made without a parent window.
    onClick(kIdInfo, [this] { CDriverDetailsDlg::ShowDriverDetails(formats_.get()); });
    onClick(kIdBrowse, [this] { Browse(); });
    onClick(kIdMixer, [this] { StartMixer(); });
    onClick(kIdPlay, [this] { PlayRecording(); });
    auto* edit = qobject_cast<QLineEdit*>(Control(kIdFileName));
    // Typing marks the template as stale and nothing more. OnTimer applies it at a slow tick and
    // OnRecord in any case, so not every keystroke has the name worked out again.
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
    // Both workers get their message target and their boxes before LoadInitialState, which may
    // already rebuild the engine through AdoptFormat.
    recorder_->SetOwner(&sink_, &boxes_);
    converter_->Worker().SetOwner(&sink_, &boxes_);
    SetCpuImage(0);
    timerId_ = startTimer(kTimerPeriodMs);
    // Registered before LoadInitialState, whose ApplySettings switches the tooltips on or off.
    toolTips_.Register(controls_);
    LoadInitialState();
    controller_->SetPeriod(commandLine_->Period, commandLine_->AutoExit);
    RefreshPeriodLabel();
    SetIdleTitle();
    // Sets the Record button from the validity of the capture format. It has to come before the
    // AutoRecord test, which reads the button to learn whether a recording is possible.
    ShowIdleControls();
    if (commandLine_->AutoRecord != 0) {
        if (Control(kIdRecord)->isEnabled()) {
            // Posted and not called: the recording then starts from the event loop, after the rest
            // of this method has run and the window is initialised.
            sink_.Post(WM_AUTO_RECORD, 0, 0);
        } else {
            if (env_.outcome != nullptr) env_.outcome->AutoRecordNotStarted();
            // Without a window nobody can choose a format: say why and end the run instead of
            // waiting for ever.
            if (env_.endAfterFailure) {
                // A ring that could not be made has been reported already.
                if (!ringFailed_)
                    boxes_.Alert(LoadString(kIdsProduct), kNoFormatForAutoRecord, MsgIcon::Warning);
                // Queued, because the window is still under construction and its modal run has not
                // begun; an exit now would come before there is a run to end.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // When an exit is already under way, another reject() would count as one
                        // more attempt, and a third attempt no longer waits for the recording to
                        // be finished.
                        if (!ExitRequested()) reject();
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    ShowWelcome(GetIntItem(item::RunCounter), commandLine_->Present != 0, boxes_);
    initialised_ = true;
    MarkInitialised();
    // Adds the minimised flag and keeps whatever state the window already has.
    if (commandLine_->StartMinimized != 0) setWindowState(windowState() | Qt::WindowMinimized);
}

// Chooses the start values in order of rank. The output format comes from the command line if its
// name can be read, else from the settings; likewise the file name. `output` refers to the
// structure inside formats_, so filling it already sets the format. A tag of 0 means that no
// format is set, and then Record is not enabled here.
void CRecorderDlg::LoadInitialState() {
    WAVEFORMATEX_EXT& output = formats_->OutputFormat();
    std::string name;
    if (!commandLine_->OutputFormatName.empty() &&
        formats_->ReadNamedFormat(commandLine_->OutputFormatName, output) == 0 &&
        output.format.wFormatTag != 0) {
        name = commandLine_->OutputFormatName;
    }
    if (output.format.wFormatTag == 0) {
        settings_->ReadStruct(item::WaveFormatExt, &output, sizeof output);
        name = GetStringItem(item::OutFormatName);
    }
    formats_->SetFormatName(name);
    if (output.format.wFormatTag != 0) {
        WAVEFORMATEX& capture = *recorder_->CaptureFormat();
        // Record needs both steps: a capture format that the output format can be made from, and
        // an engine built for it. The order matters, because AdoptFormat reads the capture format
        // that the first step fills.
        if (formats_->SuggestCaptureFormat(capture) == 0 && AdoptFormat() == 0) {
            formats_->ChooserSetup(capture);
            Enable(kIdRecord, true);
        }
    }
    UpdateFastButton();
    UpdateCfgButton();
    UpdateInfoButton();
    const std::string file = commandLine_->OutputFileName.empty() ? GetStringItem(item::FileName)
                                                                  : commandLine_->OutputFileName;
    SetFileNameText(file);
    ApplyTemplate();
    // File type 1 shows the button released, all others, 0 included, show it pressed. SetFileType
    // works with the same numbers.
    SetChecked(kIdWave, GetIntItem(item::FileExtension) != 1);
    scope_->SetEnabled(GetIntItem(item::EnableOscilloscope) != 0);
    // Last, since it lays the stored options over the ring, converter, location and tray, and may
    // show a box about the source.
    ApplySettings();
}

// Reads the items afresh at each call. A caller that changes one must store it first, as
// SetFileType does, or the old value is passed on.
OutputLocationSettings CRecorderDlg::LocationSettings() const {
    OutputLocationSettings s;
    s.fileExtension = GetIntItem(item::FileExtension);
    s.dateSep = GetStringItem(item::DateSep);
    s.timeSep = GetStringItem(item::TimeSep);
    s.useSystemDateOrder = GetIntItem(item::UseSystemDateOrder) != 0;
    s.askForOverwrite = GetIntItem(item::AskForOverwrite) != 0;
    return s;
}

// Brings the running parts in line with the stored options, at the start and after OK in the
// options. The buffer counts are not among them: RingSizeSetting reads those when Record or Stop
// is pressed.
void CRecorderDlg::ApplySettings() {
    if (GetIntItem(item::CheckFreeSpace) == 0) {
        SetText(kIdRemaining, "?");
        remainingShown_ = false;  // switched on again, the next figure replaces the "?"
    }
    ring_.splitSizeBytes =
        SplitSizeBytes(GetIntItem(item::SplitSizeValue), GetIntItem(item::SplitSizeUnit));
    ring_.closePeriodBuffers = GetIntItem(item::ClosePeriod);
    ShowSource();  // also ring.device
    ring_.fileType = GetIntItem(item::FileExtension);
    location_.SetSettings(LocationSettings());
    // The item is passed on inverted: a stored 0 gives 1, a stored 1 gives 0.
    formats_->SetShowAllFormats(1 - GetIntItem(item::ShowAllFormats));
    const int fast = GetIntItem(item::QuickConvMode);
    converter_->SetFastMode(fast);
    SetChecked(kIdFast, fast != 0);
    trayFlash_ = GetIntItem(item::StstemTrayIconFlash) != 0;
    ApplyTrayMode(GetIntItem(item::ViewTapewiseIn));
    toolTips_.SetActive(GetIntItem(item::UseToolTips) != 0);
}

// An item that GetInt does not fill reads as 0, which the callers here mostly treat as "off".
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

RecordingController::RingSize CRecorderDlg::RingSizeSetting() const {
    return {GetIntItem(item::TotalBuffTime), GetIntItem(item::BeReadyTime)};
}

int CRecorderDlg::RebuildEngine() { return controller_->RebuildEngine(RingSizeSetting()); }

// The rebuilt engine may have new worker threads, and ApplyPriorities can set a priority just for
// threads that exist, so it is run again here.
void CRecorderDlg::EngineRebuilt() { ApplyPriorities(); }

void CRecorderDlg::RingFailed() {
    // Nothing can be recorded into a ring that does not exist: said once for each attempt
    // that needed it, and Record stays refused until the format or the buffer count changes.
    ringFailed_ = true;
    boxes_.Alert(LoadString(kIdsProduct), RingFailureText(), MsgIcon::Error);
}

// Names the size that failed, to help the user choose a smaller one. With 20 and 5 in the options
// the text says 27 buffers (20 + 5 + 2). At 176400 bytes per second that is 27 * 176400 = 4762800
// bytes.
std::string CRecorderDlg::RingFailureText() const {
    const WAVEFORMATEX* capture = recorder_->CaptureFormat();
    const std::uint32_t perSecond = capture != nullptr ? capture->nAvgBytesPerSec : 0;
    return "The capture buffers cannot be set up: " +
           std::to_string(GetIntItem(item::TotalBuffTime) + GetIntItem(item::BeReadyTime) + 2) +
           " buffers of one second of the capture format (" + std::to_string(perSecond) +
           " bytes per second) are more memory than can be provided. Choose another output "
           "format, or fewer buffers in the options.";
}

// On failure the label keeps its old text. FixExtension passes the text of this label on to
// ApplyFileType, so a change of its layout (tag name, line break, details) reaches the file name
// handling as well.
int CRecorderDlg::DescribeFormat() {
    std::string details, tagName;
    if (formats_->GetFormatTexts(details, tagName) != 0) return -1;
    SetText(kIdFormatLabel, tagName + "\n" + details);
    return 0;
}

// Makes the chosen format the working one: label, engine, then oscilloscope. It returns 0, or -1
// at the first step that fails; the label may then already show the new format, and the caller
// decides about Record. The oscilloscope flags are combined: 16-bit stereo sets both, 8-bit mono
// leaves 0.
int CRecorderDlg::AdoptFormat() {
    if (DescribeFormat() != 0) return -1;
    if (RebuildEngine() != 0) return -1;
    const WAVEFORMATEX* capture = recorder_->CaptureFormat();
    if (capture->wFormatTag == 0) return -1;
    unsigned flags = 0;
    if (capture->nChannels == 2) flags |= COscilloscope::kFormatStereo;
    if (capture->wBitsPerSample == 16) flags |= COscilloscope::kFormatSixteenBit;
    scope_->SetFormat(flags);
    return 0;
}

// A result other than 0 from the chooser leaves everything as it was. After a choice the format is
// stored even if it could not be adopted; just Record is withheld then. FixExtension must follow
// AdoptFormat, because it reads the label that AdoptFormat writes.
void CRecorderDlg::ChooseFormat() {
    if (formats_->RunFormatChooser(*recorder_->CaptureFormat()) != 0) return;
    const bool adopted = AdoptFormat() == 0;
    UpdateFastButton();
    UpdateCfgButton();
    UpdateInfoButton();
    FixExtension();
    settings_->WriteStruct(item::WaveFormatExt, &formats_->OutputFormat(),
                           sizeof(WAVEFORMATEX_EXT));
    settings_->SetString(item::OutFormatName, formats_->GetFormatName());
    Enable(kIdRecord, adopted);
}

// In these three queries 0 means yes and enables the button. ShowRecordingControls disables Fast
// regardless, and ShowIdleControls asks again.
void CRecorderDlg::UpdateFastButton() { Enable(kIdFast, formats_->QueryRealtime() == 0); }
void CRecorderDlg::UpdateCfgButton() { Enable(kIdConfig, formats_->ConfigureDriver(true) == 0); }
void CRecorderDlg::UpdateInfoButton() {
    codec::DriverDetails details;
    Enable(kIdInfo, formats_->GetDriverDetails(details, true) == 0);
}

// Also the way back from the idle class that StopBegun sets. Workers without a thread are skipped;
// EngineRebuilt calls this again for them. The last line sets the calling thread, so this must run
// on the user-interface thread.
void CRecorderDlg::ApplyPriorities() {
    const PriorityChoice choice = PrioritiesFromSettings(*settings_);
    // Linux keeps one nice value per thread and the process class sets all of them, so the
    // class goes first and the thread priorities are laid over it.
    sync::SetProcessClass(choice.process);
    if (recorder_->HasThread()) recorder_->SetPriority(sync::PriorityLevel(choice.recordingThread));
    if (converter_->Worker().HasThread())
        converter_->Worker().SetPriority(sync::PriorityLevel(choice.conversionThread));
    sync::SetThreadNice(sync::CurrentThreadId(), sync::NiceValue(choice.userInterfaceThread));
}

// ---- File name and modes -------------------------------------------------------------------

void CRecorderDlg::ApplyTemplate() {
    // The flag is cleared after the field was read, so the timer does not apply the same text a
    // second time.
    location_.SetTemplate(FileNameFromControl());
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
    // A dialog supplied by the environment takes the place of the file window. From either, an
    // empty path means that nothing was chosen, and name and template stay.
    if (env_.saveDialog) {
        path = env_.saveDialog(this, filter);
    } else {
        // As a link: the dialog's bytes of a name that is not UTF-8 survive.
        path = LocalFileOfUrl(QFileDialog::getSaveFileUrl(this, QString(), QUrl(), filter));
    }
    if (path.empty()) return;
    SetFileNameText(path);
    ApplyTemplate();
}

// Type 0 belongs to the pressed Wave button, 1 to the released one. The item is stored first
// because LocationSettings reads it back, and the extension is corrected last, when the location
// knows the new type.
void CRecorderDlg::SetFileType(int type) {
    settings_->SetInt(item::FileExtension, type);
    ring_.fileType = type;
    location_.SetSettings(LocationSettings());
    FixExtension();
}

void CRecorderDlg::FixExtension() {
    // The field is rewritten just when the location reports a change, so a name that already fits
    // is left alone.
    if (location_.ApplyFileType(FileNameFromControl(), ControlText(kIdFormatLabel).toStdString())) {
        SetFileNameText(location_.Template());
    }
}

// The button is the source, and the stored item and the converter follow it. StoreSettings calls
// this too, so that the state at the end is part of what is saved.
void CRecorderDlg::StoreFastMode() {
    const int fast = IsChecked(kIdFast) ? 1 : 0;
    settings_->SetInt(item::QuickConvMode, fast);
    converter_->SetFastMode(fast);
}

// Both workers get the same flag. It is not stored in the settings here, so the button alone holds
// it, and OnRecord passes it on again before each recording.
void CRecorderDlg::ApplyBufferMode() {
    const int flag = IsChecked(kIdBufferMode) ? 1 : 0;
    recorder_->SetBufferMode(flag);
    converter_->Worker().SetBufferMode(flag);
}

void CRecorderDlg::ToggleOscilloscope() {
    // A stored 0 becomes 1, any other value becomes 0.
    const int enabled = GetIntItem(item::EnableOscilloscope) == 0 ? 1 : 0;
    settings_->SetInt(item::EnableOscilloscope, enabled);
    scope_->SetEnabled(enabled != 0);
}

// ---- Record, pause, stop, exit -------------------------------------------------------------

void CRecorderDlg::OnRecord() {
    if (destroyed_) return;
    // The controller gets the preparation as a function that answers with the name of the output
    // file, or with nothing when the recording must not begin. The mode flags and the template are
    // settled first, because PrepareForRecording works on the template, and the converter is told
    // last, when file and formats are certain.
    controller_->Record(RingSizeSetting(), [this]() -> std::optional<std::string> {
        ApplyBufferMode();
        StoreFastMode();
        ApplyTemplate();
        RefreshSource();  // devices may have come or gone since
        // Checked before PrepareForRecording, so that a device that is not connected refuses the
        // recording before an output file is made or an old one replaced.
        if (!sourceMissing_.empty()) {
            boxes_.Ask(LoadString(kIdsProduct), wavein::MissingDeviceText(sourceMissing_),
                       MsgIcon::Warning, MsgButtons::Ok);
            return std::nullopt;
        }
        if (location_.PrepareForRecording() != 0) return std::nullopt;
        // The recording writes into exactly the file the preparation made, in the formats
        // chosen now: the converter keeps its copy until the recording ends.
        converter_->SetOutputFile(location_.ExpandedName(), location_.TakePreparedFile());
        converter_->SetFormats({*recorder_->CaptureFormat(), formats_->OutputFormat()});
        return location_.ExpandedName();
    });
}

void CRecorderDlg::OnPause() {
    if (destroyed_) return;
    controller_->Pause();
}

// The cursor belongs to the window system, which must not be called once the display is lost.
void CRecorderDlg::SetWaitCursor(bool on) {
    if (windowSystemGone_) return;
    waitCursor_.Set(on);
}

// The idle class set here lasts until RecordingEnded calls ApplyPriorities. Clearing Present makes
// the file name of the command line count as such for the first recording alone, while its
// Overwrite option goes on applying to later ones.
void CRecorderDlg::StopBegun() {
    SetWaitCursor(true);
    sync::SetProcessClass(sync::ProcessClass::Idle);
    commandLine_->Present = 0;
    location_.SetCommandLine(OutputCommandLine{false, commandLine_->Overwrite != 0});
}

void CRecorderDlg::OnStopButton() {
    if (destroyed_) return;
    controller_->StopPress(RingSizeSetting());
}

// Replaces QDialog's reject, so Escape, the Exit button, the close button and the exit signals all
// arrive here. It does not close the window: the controller counts the attempt, and the window
// ends through ExitNow.
void CRecorderDlg::reject() {
    if (destroyed_) return;
    controller_->ExitAttempt();
}

void CRecorderDlg::FinishWithoutEventLoop(std::uint32_t deadlineMs) {
    if (destroyed_) return;
    // Set before anything else, so that the callbacks of the stop leave the cursor, the controls
    // and the tray icon alone.
    windowSystemGone_ = true;
    // What the end would store is stored first: should the window system's library end the
    // process all the same, only the recording's own end is left to lose.
    StoreSettings();
    // The stop as an Exit runs it; only the posted reports are fetched here, since no
    // event loop will run again (and the window system's events must not be read).
    controller_->ExitAttempt();
    // Takes the place of the event loop: each turn delivers the events posted to this window, then
    // sleeps 5 ms so that the workers can go on. The handlers may end the window, hence the second
    // look at destroyed_ before the sleep. With a deadline of 30000 ms there are at most about
    // 6000 turns.
    const std::uint64_t start = sync::TickCount64();
    while (!destroyed_ && sync::TickCount64() - start < deadlineMs) {
        QCoreApplication::sendPostedEvents(this, 0);
        if (!destroyed_) sync::SleepMs(5);
    }
    // The deadline passed before the stop was complete; the controller is shut down all the same.
    if (!destroyed_) OnDestroy();
}

void CRecorderDlg::ExitNow() { EndDialog(QDialog::Rejected); }

// The close button is a request like any other exit. The event is refused because a recording may
// still have to be finished; after OnDestroy it is let through.
void CRecorderDlg::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    event->ignore();
    reject();
}

// Just the first local file among the dropped items counts. False tells the caller that there was
// none and nothing changed.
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
    SetFileNameText(TextToFileName(path));
    ApplyTemplate();
}

// OnDestroy comes first, so that settings are stored and the workers shut down before done() ends
// the modal run. The qualified call goes straight to QDialog's own done().
void CRecorderDlg::EndDialog(int result) {
    OnDestroy();
    QDialog::done(result);
}

// Stores the text of the field, which is the template as typed and not the expanded name. SaveAll
// must come last, to include the name and the fast mode set just before.
void CRecorderDlg::StoreSettings() {
    settings_->SetString(item::FileName, FileNameFromControl());
    StoreFastMode();
    settings_->SaveAll();
}

void CRecorderDlg::OnDestroy() {
    if (destroyed_) return;
    // Set before the other steps, so that messages, clicks and timer ticks that still arrive
    // return at once, and so that a second call does nothing.
    destroyed_ = true;
    StoreSettings();
    // Before ShutDown, and without telling the controller: CancelCountdown cuts the connection to
    // CountdownEnded.
    if (countdown_ && countdownOpen_) CancelCountdown();
    controller_->ShutDown();
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
    inhibitor_->RecordingStopped();  // also when a third Exit did not wait for the stop
    if (!windowSystemGone_) DeleteTrayIcon(kTrayIconId);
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

// Serves the popup menu. The state of Record and Pause is checked again, because the button may
// have been disabled while the menu was open.
void CRecorderDlg::OnCommand(int command) {
    if (destroyed_) return;
    switch (command) {
        case kIdRecord:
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
            // The device list is taken at the moment the sheet opens. On OK the sheet has stored
            // the items itself; what is left is to bring the running parts in line with them.
            // After Cancel nothing is applied.
            COptionsPropertySheet sheet(settings_.get(), boxes_, WaveInDeviceList(waveIn_), this);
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

// ---- Period and countdown -----------------------------------------------------------------

void CRecorderDlg::PeriodEnded() {
    commandLine_->Period = 0;
    RefreshPeriodLabel();
}

void CRecorderDlg::SayUnattended(const std::string& text) {
    // Without a window the countdown is invisible: standard error tells what is under way.
    if (env_.endAfterFailure) boxes_.Alert(LoadString(kIdsProduct), text, MsgIcon::Information);
}

// Opens the countdown window after a recording. The open flag is set before the window runs,
// because CountdownEnded ignores a result that comes while it is clear. A countdown supplied by
// the environment runs to its end here and gives its result directly; otherwise the finished
// signal brings it later.
void CRecorderDlg::StartCountdown(int mode) {
    countdown_ = std::make_unique<CShutdownDlg>(mode, *env_.power, boxes_, this);
    countdownOpen_ = true;
    if (countdown_->Failed() == 0) {
        SayUnattended("In " + std::to_string(CShutdownDlg::kTotalSeconds) + " seconds: " +
                      countdown_->ActionText() + ". Send SIGTERM to this process (kill " +
                      std::to_string(::getpid()) + ") to cancel it.");
    }
    if (env_.runShutdown) {
        CountdownEnded(env_.runShutdown(*countdown_));
        return;
    }
    // Not modal: the window's messages, its Exit and the exit signals go on being served,
    // and an exit attempt cancels the countdown.
    connect(countdown_.get(), &QDialog::finished, this,
            [this](int result) { CountdownEnded(result); });
    countdown_->show();
}

void CRecorderDlg::CountdownEnded(int result) {
    // Lets one end through for each countdown: whichever comes first clears the flag, and a later
    // one is dropped.
    if (!countdownOpen_) return;
    countdownOpen_ = false;
    if (countdown_->Failed() == 0) {
        SayUnattended(result == QDialog::Accepted
                          ? "The system was asked to " + countdown_->ActionText() + "."
                          : "Cancelled: " + countdown_->ActionText() + ".");
    }
    controller_->CountdownFinished();
}

void CRecorderDlg::CancelCountdown() {
    if (!countdownOpen_) return;
    // Flag and connection go before reject(), which would otherwise emit finished and have the
    // controller told of an ordinary end. The window object is kept, so ActionText() can still be
    // read below.
    countdownOpen_ = false;
    countdown_->disconnect(this);
    countdown_->reject();
    SayUnattended("Cancelled by the exit request: " + countdown_->ActionText() + ".");
}

// ---- Titles and control states -------------------------------------------------------------

void CRecorderDlg::SetIdleTitle() {
    setWindowTitle(QString::fromStdString(LoadString(kIdsProduct) + " " + LoadString(kIdsVersion)));
}

void CRecorderDlg::SetRecordingTitle() {
    // The name is taken from the converter, which knows the file being written now; OnFileSplit
    // calls this again for the next file.
    setWindowTitle(FileNameToText(BaseName(converter_->FileName())) +
                   QString::fromStdString(" - " + LoadString(kIdsProduct)));
}

void CRecorderDlg::ShowRecordingControls() {
    // Remembered before the loop, since Qt moves the focus on as soon as the focused widget is
    // disabled. If it was on one of the controls locked here, it goes to Pause and not to whatever
    // comes next in the tab order.
    QWidget* focus = focusWidget();
    bool moveFocus = false;
    for (int id : {kIdRecord, kIdWave, kIdFileName, kIdBrowse, kIdFormatLabel, kIdFast}) {
        if (Control(id) == focus) moveFocus = true;
        Enable(id, false);
    }
    if (moveFocus) Control(kIdPause)->setFocus();
}

void CRecorderDlg::ShowIdleControls() {
    // Record and Fast depend on the format and are asked for; the other four are usable whenever
    // nothing records.
    Enable(kIdRecord, formats_->IsCaptureFormatValid() == 0);
    for (int id : {kIdWave, kIdFileName, kIdBrowse, kIdFormatLabel}) Enable(id, true);
    UpdateFastButton();
    SetCpuImage(0);
    SetText(kIdCpuUsage, "-");
    SetText(kIdQueue, "-");
    queueShown_ = -1;  // the next count is written over the "-"
}

void CRecorderDlg::SetCpuImage(int index) {
    cpuImage_ = index;
    qobject_cast<CImageStatic*>(Control(kIdCpuIndicator))->Select(index);
}

// ---- Messages ------------------------------------------------------------------------------

bool CRecorderDlg::event(QEvent* event) {
    // Messages posted to the window come in here, from the event loop as well as from the loop in
    // FinishWithoutEventLoop. Everything else goes to QDialog.
    if (event->type() == EngineMessageEvent::EventType()) {
        const auto* m = static_cast<EngineMessageEvent*>(event);
        HandleEngineMessage(m->message, m->wParam, m->lParam);
        return true;
    }
    return QDialog::event(event);
}

void CRecorderDlg::HandleEngineMessage(std::uint32_t message, std::intptr_t wParam,
                                       std::intptr_t lParam) {
    // Reports that were still queued when the window ended are dropped.
    if (destroyed_) return;
    switch (message) {
        case WM_ENGINE_ERROR:
            // The outcome is noted before the controller acts, since its reaction may end the
            // window and with it the run.
            if (env_.outcome != nullptr) env_.outcome->EngineErrorEndedRecording();
            controller_->EngineError(env_.endAfterFailure);
            break;
        case WM_AUTO_RECORD:
            OnRecord();
            // Refused by the output location (the file cannot be created, or not replaced).
            if (!controller_->Active()) {
                // Noted for the exit status. An unattended run then ends, because nobody could
                // start another recording; with a window the user may correct the name and try
                // again.
                if (env_.outcome != nullptr) env_.outcome->AutoRecordNotStarted();
                if (env_.endAfterFailure && !ExitRequested()) reject();
            }
            break;
        case WM_WORKER_STARTED:
            controller_->WorkerStarted(wParam, lParam);
            break;
        case WM_WORKER_STOPPED:
            controller_->WorkerStopped(wParam, lParam);
            break;
        case WM_WORKER_PAUSED:
            controller_->WorkerPaused(lParam);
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

void CRecorderDlg::RecordingStarted() {
    // Only once the capture runs, so that a recording whose device fails takes no lock (and a
    // slow system bus never delays the capture start).
    inhibitor_->RecordingStarted(converter_->FileName());
    ShowRecordingControls();
    SetRecordingTitle();
}

void CRecorderDlg::RecordingEnded() {
    // Comes before the check for a lost display, so that the lock on the system is given back in
    // that case too.
    inhibitor_->RecordingStopped();
    // Without a display the window is not shown again, and enabling the controls would set
    // their cursors, a call of the window system's library (see windowSystemGone_).
    if (windowSystemGone_) return;
    SetWaitCursor(false);
    // Shows the final position; the last regular report may be older than the end of the
    // recording.
    RefreshRecordingTime();
    ShowIdleControls();
    SetIdleTitle();
    ApplyPriorities();
}

void CRecorderDlg::OnRecPosition() {
    RefreshRecordingTime();
    RefreshLost();
    RefreshQueue();
}

void CRecorderDlg::OnConvProgress(std::intptr_t milliseconds) {
    // The device hands back its empty buffers after the recorder's stop, and the converter
    // reports them after its own: they must not overwrite the idle display.
    if (!controller_->Active()) return;
    RefreshSize();
    RefreshWrittenTime();
    RefreshQueue();
    RefreshCpu(static_cast<std::uint32_t>(milliseconds));
}

void CRecorderDlg::OnFileSplit() {
    SetRecordingTitle();
    // Renews the lock under the name of the new file, but just while one is held: a split reported
    // after the end must not take a new one.
    if (inhibitor_->Held()) inhibitor_->RecordingStarted(converter_->FileName());
}

// ---- Status display ------------------------------------------------------------------------

void CRecorderDlg::timerEvent(QTimerEvent* event) {
    // Timers that are not this window's own belong to the base class.
    if (event->timerId() != timerId_ || destroyed_) {
        QDialog::timerEvent(event);
        return;
    }
    OnTimer();
}

void CRecorderDlg::OnTimer() {
    RefreshState();
    // The costlier work is done on slow ticks: applying a typed name, and asking for the free
    // space if the options want it. State and controller are served on every tick.
    if (slowTicks_.Tick()) {
        if (templateDirty_) ApplyTemplate();
        if (GetIntItem(item::CheckFreeSpace) != 0) {
            freeSpace_ = location_.FreeSpace();
            RefreshRemaining();
        }
    }
    controller_->Tick();
}

void CRecorderDlg::RefreshState() {
    const bool paused = recorder_->Status() == CRecordThread::kStatusPaused;
    // StateField reports just what changed, so text and tray icon are touched when there is
    // something new to show.
    const StateField::Refresh r = stateField_.Tick(converter_->StreamState(), paused, trayFlash_);
    if (auto* pause = qobject_cast<CBitmapButtonPlus*>(Control(kIdPause)))
        pause->SetHeldDown(paused);
    if (r.text) SetText(kIdState, *r.text);
    if (r.icon != StateField::Icon::Unchanged) SetTrayIcon(r.icon == StateField::Icon::Recording);
}

void CRecorderDlg::RefreshRecordingTime() {
    SetText(kIdRecordingTime,
            TimeText(BytesToHundredths(recorder_->Position(), recorder_->CaptureFormat())));
}

void CRecorderDlg::RefreshWrittenTime() {
    // Counted in the output format, because these are converted bytes; the recording time above
    // uses the capture format.
    SetText(kIdWrittenTime, TimeText(BytesToHundredths(converter_->BytesWritten(),
                                                       &formats_->OutputFormat().format)));
}

void CRecorderDlg::RefreshSize() { SetText(kIdSize, SizeText(converter_->BytesWritten())); }

void CRecorderDlg::RefreshRemaining() {
    const WAVEFORMATEX* output = &formats_->OutputFormat().format;
    const std::uint64_t value = RemainingHundredths(freeSpace_, location_.MaxFileSize(), output);
    // An unchanged figure is not drawn again. The flag is needed besides the comparison: after a
    // "?" the same figure must be written once more.
    if (remainingShown_ && value == shownRemaining_) return;
    remainingShown_ = true;
    shownRemaining_ = value;
    SetText(kIdRemaining, RemainingText(value, IsUsableForRemaining(output)));
}

void CRecorderDlg::RefreshQueue() {
    const int queued = recorder_->Pending();
    if (queued == queueShown_) return;
    queueShown_ = queued;
    SetText(kIdQueue, std::to_string(queued));
}

void CRecorderDlg::RefreshLost() { SetText(kIdLost, std::to_string(recorder_->LostPieces())); }

void CRecorderDlg::RefreshCpu(std::uint32_t milliseconds) {
    const auto percent = CpuPercent(milliseconds, controller_->MsPerBuffer());
    // Without a usable percentage the last figure and picture stay.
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
    // The dialog opens on the stored choice. Number and name are stored together, since
    // RefreshSource needs both to find the device again, and each is saved here and not left to
    // the end of the program.
    dialog.selection = GetIntItem(item::RecordingDevice);
    dialog.deviceName = GetStringItem(item::RecordingDeviceName);
    const bool ok =
        env_.runAudioSource ? env_.runAudioSource(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return;
    settings_->SetInt(item::RecordingDevice, dialog.selection);
    settings_->SaveItem(item::RecordingDevice);
    settings_->SetString(item::RecordingDeviceName, dialog.deviceName);
    settings_->SaveItem(item::RecordingDeviceName);
    ShowSource();
}

void CRecorderDlg::ShowSource() {
    RefreshSource();
    // The box is for a choice that names no device at all. One that is merely not connected passes
    // quietly here and is refused when Record is pressed.
    if (ring_.device == -1 && sourceMissing_.empty()) {
        boxes_.Ask("", "selected RecDevice < 0  -  this feature is not available", MsgIcon::None,
                   MsgButtons::Ok);
    }
}

void CRecorderDlg::RefreshSource() {
    // The stored key decides which device that is now, or that it is not connected.
    const wavein::DeviceChoice choice =
        wavein::ResolveDeviceChoice(recorder_->WaveIn(), GetIntItem(item::RecordingDevice),
                                    GetStringItem(item::RecordingDeviceName));
    sourceMissing_ = choice.missing ? choice.name : std::string();
    const int device = choice.position;
    // Position 0 stands for any device, a positive one for a listed device. When neither case
    // below fits, as for a listed device without a name, the label keeps its old text.
    ring_.device = device;
    // A device that is not connected shows under its stored name, as a listed one does.
    if (device == 0 && !choice.missing) {
        SetText(kIdSource, CAudioSourceDlg::AnyDeviceText().toStdString());
    } else if (choice.missing || (device > 0 && !choice.name.empty())) {
        SetText(kIdSource, choice.name);
    }
}

void CRecorderDlg::StartMixer() {
    std::string path = GetStringItem(item::MixerPath);
    std::string args = GetStringItem(item::MixerArg);
    // An empty path is filled by a second read with the last argument true, and the result is
    // stored. The parameters are filled just along with the path: a path of the user's own with
    // empty parameters is started without any.
    if (path.empty()) {
        settings_->GetString(item::MixerPath, path, true);
        settings_->SetString(item::MixerPath, path);
        if (args.empty()) {
            settings_->GetString(item::MixerArg, args, true);
            settings_->SetString(item::MixerArg, args);
        }
    }
    // Starts as the path, so that the message has a program to name even if StartProgram does not
    // change it.
    std::string program = path;
    const ShellResult result = StartProgram(*env_.shell, path, args, &program);
    if (!result.ok) {
        boxes_.Ask(LoadString(kIdsProduct),
                   LoadString(kIdsExecute) + ":   " + program + " " + args + "\n\n" +
                       result.reason + kOtherMixerHint,
                   MsgIcon::Warning, MsgButtons::Ok);
    }
}

void CRecorderDlg::PlayRecording() {
    // The expanded name is that of the last preparation, so after a recording it is the file just
    // made. Without one yet, the field is applied first.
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
