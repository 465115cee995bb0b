#pragma once
// Turns the file-name template typed by the user into the file that is recorded: expands the
// date and time markers, forces the extension of the file type, supplies the save dialog's
// filter, deals with an existing file before recording (ask, overwrite or move it aside to
// "Copy (n) of <name>", always with its numbered parts) and creates the file the recording
// is written into (OutputFilePreparation.h: only regular files are replaced, the file is made
// exclusively, a recording in progress is never touched). Also supplies the file-system size
// limit and the free space of the output directory.
//
// User-interface thread only. Questions and the file-error box go through MessageBoxes::Ask.
// Settings and command-line flags are plain values handed in by the main window (Attach, and
// again whenever they change).

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/files/File.h"
#include "platform/prompt/MessageBoxes.h"

namespace tw {

// The settings this class reads.
struct OutputLocationSettings {
    std::int32_t fileExtension = 0;   // FileExtension: 0 WAV, otherwise RAW
    std::string dateSep = "-";        // DateSep
    std::string timeSep = "-";        // TimeSep
    bool useSystemDateOrder = false;  // UseSystemDateOrder
    bool askForOverwrite = true;      // AskForOverwrite
};

// The two command-line flags this class reads.
struct OutputCommandLine {
    bool present = false;    // the command line held options, all valid (unattended run)
    bool overwrite = false;  // /O
};

// What PrepareForRecording does about an existing file.
enum class OverwriteAction { None, Ask, MoveAside };

// The overwrite rule: asking (AskForOverwrite), unattended (command line present), /O and
// whether the file exists decide.
OverwriteAction ChooseOverwriteAction(bool asking, bool unattended, bool overwriteFlag,
                                      bool fileExists);

// "dir/Copy (n) of name.ext" for the first n = 1, 2, ... under which nothing exists.
std::string CopyName(const std::string& path);

class COutputLocation {
public:
    static constexpr int kReady = 0;
    static constexpr int kDeclined = -1;
    static constexpr int kCannotCreate = -2;

    COutputLocation() = default;
    ~COutputLocation();
    COutputLocation(const COutputLocation&) = delete;
    COutputLocation& operator=(const COutputLocation&) = delete;

    // Once, during the main window's initialisation.
    void Attach(MessageBoxes& boxes, const OutputLocationSettings& settings,
                const OutputCommandLine& commandLine);
    void SetSettings(const OutputLocationSettings& settings) { settings_ = settings; }
    void SetCommandLine(const OutputCommandLine& commandLine) { commandLine_ = commandLine; }

    // template = text, then Expand().
    void SetTemplate(const std::string& text);
    void SetTemplate(const std::string& text, const std::tm& when);

    // expandedName from the template (markers at the current time, or at `when`), directory
    // from expandedName, then the file-system limit of that directory's volume.
    void Expand();
    void Expand(const std::tm& when);

    // Chooses the filter and extension of the file type (RAW of a format whose description
    // holds "MPEG Layer-3" is mp3), rewrites the template with that extension (replacing any
    // it had) and expands it. Always true.
    bool ApplyFileType(const std::string& name, const std::string& formatName);
    bool ApplyFileType(const std::string& name, const std::string& formatName, const std::tm& when);

    // Before recording: the overwrite rule, then the creation of the file to record into.
    // kReady, kDeclined (the user said No) or kCannotCreate (the file-error box was shown,
    // naming the file and the reason; nothing at the name was changed). Ready: the file is
    // open and locked here until TakePreparedFile, and ExpandedName() is its path, a copy name
    // when the name was taken by a recording in progress.
    int PrepareForRecording();

    // The file made by the last PrepareForRecording, for the recording to write into. A file
    // not taken is removed (while still empty and still under its name) by the next
    // preparation or the destructor.
    files::File TakePreparedFile();

    const std::string& Template() const { return template_; }
    const std::string& ExpandedName() const { return expandedName_; }
    const std::string& Directory() const { return directory_; }
    const std::string& DialogFilter() const { return dialogFilter_; }
    const std::string& RequiredExtension() const { return requiredExtension_; }
    std::uint64_t MaxFileSize() const { return maxFileSize_; }

    // Bytes free for the user on the output directory's volume; 0 when unknown.
    std::uint64_t FreeSpace();

private:
    void ShowFileError(const std::string& reason);
    void DropPrepared();

    MessageBoxes* boxes_ = nullptr;
    OutputLocationSettings settings_;
    OutputCommandLine commandLine_;
    std::string template_;
    std::string expandedName_;
    std::string directory_;
    std::string invalidReason_;  // why expandedName cannot be a Linux file name; empty if fine
    std::string dialogFilter_;
    std::string requiredExtension_;
    std::uint64_t maxFileSize_ = UINT64_MAX;
    bool useExtendedQuery_ = true;
    files::File prepared_;  // made by PrepareForRecording, until taken
    std::string preparedPath_;
};

}  // namespace tw
