#pragma once
// The main window: the only place where recording is started, paused and stopped. It owns
// every long-lived object of the program: the settings, the parsed command line, the output
// location, the buffer ring shared by the two workers, the recording thread, the conversion
// thread and the RecordingController that sequences them (the window shows its steps). The workers
// never call into it: they post messages (through its DialogMessageSink), which it handles in
// posting order on the user-interface thread.
//
// Life: the constructor loads the settings (the run counter is written at once), parses the
// command line (usage window on a faulty line), builds the controls and runs the
// initialisation (engine built when a usable format is stored or named, timer started,
// automatic recording posted, welcome box on the first start). exec() runs it modally; the
// Exit sequence stops any recording first and closes the window when the conversion worker
// has reported its stop. Closing (or destroying) writes the settings and ends both workers.
//
// User-interface thread only.

#include <QList>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CCommandLineOptions.h"
#include "app/CSettings.h"
#include "app/RecordingInhibitor.h"
#include "engine/CBufferRing.h"
#include "engine/CRecordThread.h"
#include "formats/COutputFormat.h"
#include "output/COutputLocation.h"
#include "platform/prompt/MessageBoxes.h"
#include "ui/CTrayIconDialog.h"
#include "ui/ControlToolTips.h"
#include "ui/ConverterPort.h"
#include "ui/DialogMessageSink.h"
#include "ui/RecordingController.h"
#include "ui/StatusText.h"
#include "ui/WaitCursor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractButton;

namespace tw {

class OscilloscopeSink;
class Shell;
class PowerControl;
class CShutdownDlg;
class RunOutcome;
class CAudioSourceDlg;
class COscilloscope;

// What the main window is built from. `boxes`, `makeConverter`, `shell` and `power` are
// required; the rest has a default that is the program's own.
struct RecorderDlgEnvironment {
    std::string settingsPath;            // the settings file ("Tapewise.ini")
    std::vector<std::string> arguments;  // the command line after the program path
    MessageBoxes* boxes = nullptr;       // every message box of the window and the engine
    // Makes the conversion worker for the ring (worker id 2).
    std::function<std::unique_ptr<ConverterPort>(CBufferRing*)> makeConverter;
    // The wave input; null: the program's own (the test input when TAPEWISE_TEST_INPUT is set).
    std::shared_ptr<wavein::WaveInService> waveIn;
    // The save dialog of Browse: given the filter in Qt form, returns the chosen path or an
    // empty text. Null: a QFileDialog.
    std::function<std::string(QWidget* owner, const QString& filter)> saveDialog;
    // Starts the mixer and opens recordings (Mixer, Play); required.
    Shell* shell = nullptr;
    // The system action after a timed recording (the countdown window); required.
    PowerControl* power = nullptr;
    // Runs the countdown window in place of exec() (tests). Null: exec().
    std::function<int(CShutdownDlg& dialog)> runShutdown;
    // Marks what an unattended run must report in its exit status; may be null.
    RunOutcome* outcome = nullptr;
    // A run without a window: nobody can act on a failure, so when an engine error ends the
    // recording, or the automatic recording cannot start, the window runs the Exit sequence.
    bool endAfterFailure = false;
    // Runs the audio source window in place of exec(); true for OK. Null: exec().
    std::function<bool(CAudioSourceDlg& dialog)> runAudioSource;
    // The codec manager's windows (format chooser, driver about box and settings); null: the
    // Qt windows, over this window. It must outlive the window.
    codec::CodecDialogs* codecDialogs = nullptr;
};

class CRecorderDlg : public CTrayIconDialog, private RecordingListener {
    Q_OBJECT
public:
    // Control ids of template 102.
    enum ControlId : int {
        kIdExit = 2,
        kIdRecord = 1000,
        kIdStop = 1001,
        kIdPause = 1002,
        kIdCpuIndicator = 1004,
        kIdFormatLabel = 1005,
        kIdRecordingTime = 1006,
        kIdSize = 1007,
        kIdBrowse = 1008,
        kIdFileName = 1009,
        kIdQueue = 1010,
        kIdCpuUsage = 1013,
        kIdState = 1014,
        kIdPeriod = 1015,
        kIdScope = 1016,
        kIdLost = 1017,
        kIdFast = 1018,
        kIdInfo = 1019,
        kIdRemaining = 1020,
        kIdWrittenTime = 1021,
        kIdBufferMode = 1022,
        kIdConfig = 1023,
        kIdPlay = 1024,
        kIdMixer = 1025,
        kIdWave = 1026,
        kIdSource = 1027,
        kIdSourceCaption = 1034,
    };

    static constexpr int kTemplateWidthDu = 233;
    static constexpr int kTemplateHeightDu = 106;
    static constexpr int kTimerPeriodMs = 500;

    explicit CRecorderDlg(RecorderDlgEnvironment environment, QWidget* parent = nullptr);
    ~CRecorderDlg() override;

    // The control with this template id, or null.
    QWidget* Control(int id) const;
    QString ControlText(int id) const;
    std::string FileNameFromControl() const;
    void SetFileNameText(const std::string& name);

    CSettings& Settings() { return *settings_; }
    CCommandLineOptions& CommandLine() { return *commandLine_; }
    COutputLocation& Location() { return location_; }
    CRecordThread& Recorder() { return *recorder_; }
    ConverterPort& Converter() { return *converter_; }
    // The output format and its services (the window's own).
    COutputFormat& Formats() { return *formats_; }
    const CBufferRing& Ring() const { return ring_; }
    COscilloscope& Scope() { return *scope_; }

    // Commands, as the buttons, menus and messages give them.
    void OnRecord();
    void OnPause();
    void OnStopButton();
    void ChooseFormat();
    void Browse();
    void SetFileType(int type);
    void ApplySettings();
    void ApplyPriorities();
    void ApplyTemplate();
    void ChooseSource();
    void ShowSource();
    // ShowSource without the message for RecordingDevice -1: the stored input resolved by
    // its key into ring.device, its name in the source field.
    void RefreshSource();
    void StartMixer();
    void PlayRecording();
    // A command of a menu or button: Record, Pause, Stop, Exit (ids of their buttons) and
    // About, Help, Options.
    void OnCommand(int command);
    // Files dropped on the window: the first one's path goes into the name field.
    bool OnDropFiles(const QList<QUrl>& urls);

    // The recording state, for the status display and tests.
    bool Stopping() const { return controller_->Stopping(); }
    bool ExitRequested() const { return controller_->ExitRequested(); }
    int StopPresses() const { return controller_->StopPresses(); }
    std::int64_t StartClockMs() const { return controller_->StartClockMs(); }
    std::uint32_t MsPerBuffer() const { return controller_->MsPerBuffer(); }
    int RingBuffers() const { return controller_->RingBuffers(); }
    const RecordingController& Controller() const { return *controller_; }
    int CpuImage() const { return cpuImage_; }
    // A sleep inhibitor is held (from the converter's start to its stop report).
    bool InhibitsSleep() const { return inhibitor_->Held(); }
    bool Destroyed() const { return destroyed_; }

    // Milliseconds since the process started (the clock of the command-line period).
    static std::int64_t ProcessClockMs();
    // Exit attempts of this process; never reset.
    static int ExitAttempts();

    // The Exit sequence (Exit button, menu Exit, the window's close box).
    void reject() override;

    // For a process that is ending without its event loop (Qt's X11 platform calls exit()
    // when the display's connection breaks): runs the Exit sequence here, delivering the
    // workers' reports to this window directly, until the window is destroyed (the recording
    // finished, its file closed, the settings saved, the sleep lock released), or destroys it
    // after `deadlineMs` in any case. Nothing happens for a window already destroyed.
    void FinishWithoutEventLoop(std::uint32_t deadlineMs);

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The desktop side (menus, Help, drops), from the notification-icon dialog.
    RecordingMenuState PopupMenuState() const override;
    void OnMenuCommand(int command) override;
    void OnHelp() override;
    void OnDropFile(const QString& path) override;

private:
    void BuildControls();
    void BindCommands();
    void OnInitDialog();
    void LoadInitialState();
    RecordingController::RingSize RingSizeSetting() const;
    int RebuildEngine();
    // The message for a ring that cannot be allocated.
    std::string RingFailureText() const;
    int AdoptFormat();
    int DescribeFormat();
    void UpdateFastButton();
    void UpdateCfgButton();
    void UpdateInfoButton();
    void FixExtension();
    void StoreFastMode();
    void ApplyBufferMode();
    void EndDialog(int result);
    void OnDestroy();
    // The file name field and the fast mode into the settings, and the settings to disk.
    void StoreSettings();
    void CountdownEnded(int result);
    void SayUnattended(const std::string& text);

    // The controller's steps (RecordingListener).
    void RecordingStarted() override;
    void StopBegun() override;
    void RecordingEnded() override;
    void EngineRebuilt() override;
    void RingFailed() override;
    void PeriodEnded() override;
    void StartCountdown(int mode) override;
    void CancelCountdown() override;
    void ExitNow() override;
    void SetIdleTitle();
    void SetRecordingTitle();
    void ShowRecordingControls();
    void ShowIdleControls();
    void SetCpuImage(int index);
    void SetWaitCursor(bool on);
    void ToggleOscilloscope();
    OutputLocationSettings LocationSettings() const;

    // Worker messages.
    void HandleEngineMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    void OnRecPosition();
    void OnConvProgress(std::intptr_t milliseconds);
    void OnFileSplit();

    // Status display.
    void OnTimer();
    void RefreshState();
    void RefreshRecordingTime();
    void RefreshWrittenTime();
    void RefreshSize();
    void RefreshRemaining();
    void RefreshQueue();
    void RefreshLost();
    void RefreshCpu(std::uint32_t milliseconds);
    void RefreshPeriodLabel();
    void SetText(int id, const std::string& text);
    int GetIntItem(int item) const;
    std::string GetStringItem(int item) const;

    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void Enable(int id, bool enabled);

    RecorderDlgEnvironment env_;
    MessageBoxes& boxes_;
    DialogMessageSink sink_;

    // The long-lived objects, in construction order.
    CBufferRing ring_;
    std::shared_ptr<wavein::WaveInService> waveIn_;
    std::unique_ptr<CRecordThread> recorder_;
    std::unique_ptr<ConverterPort> converter_;
    // The codec windows the format services open (env_.codecDialogs or the Qt ones).
    std::unique_ptr<codec::CodecDialogs> ownDialogs_;
    // The output format and its services; each recording gets a copy of the formats.
    std::unique_ptr<COutputFormat> formats_;
    std::unique_ptr<CSettings> settings_;
    std::unique_ptr<CCommandLineOptions> commandLine_;
    COutputLocation location_;
    // The key of the stored input when that device is not connected; empty otherwise.
    std::string sourceMissing_;
    // Keeps the system from sleeping while a recording runs.
    std::unique_ptr<RecordingInhibitor> inhibitor_;
    // The recording's states over the two workers; made after them.
    std::unique_ptr<RecordingController> controller_;
    // The countdown of an automatic exit's system action, while it shows.
    std::unique_ptr<CShutdownDlg> countdown_;
    bool countdownOpen_ = false;

    std::map<int, QWidget*> controls_;
    COscilloscope* scope_ = nullptr;  // control 1016, drawn into by the recording thread
    ControlToolTips toolTips_;

    // Dialog state.
    bool initialised_ = false;
    bool trayFlash_ = false;
    bool ringFailed_ = false;  // a ring could not be made (and that was reported)
    bool templateDirty_ = false;
    WaitCursor waitCursor_;  // shown while a stop is in progress
    bool destroyed_ = false;
    // Set when the display connection is gone: nothing may call the window system any more
    // (its library ends the process on the first call that notices), so the cursors, the
    // controls and the tray icon are left as they are.
    bool windowSystemGone_ = false;
    int timerId_ = 0;
    int cpuImage_ = -1;

    // Status bookkeeping.
    StateField stateField_;
    SlowTickCounter slowTicks_;
    int queueShown_ = -1;
    std::uint64_t freeSpace_ = 0;
    bool remainingShown_ = false;
    std::uint64_t shownRemaining_ = 0;
};

}  // namespace tw
