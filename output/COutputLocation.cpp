#include "output/COutputLocation.h"

#include <climits>
#include <cstdio>
#include <utility>

#include "output/FileNameMarkers.h"
#include "output/FreeSpace.h"
#include "output/OutputFilePreparation.h"
#include "output/RecordingSeries.h"
#include "platform/files/File.h"
#include "platform/files/Paths.h"
#include "resources/StringTable.h"

namespace tw {
namespace {

constexpr const char* kOverwriteQuestion = "File %s already exists, should it be overwritten?";

// "name" and ".ext" of a file name; a leading "." (a hidden file) starts no extension.
void SplitExtension(const std::string& fileName, std::string& title, std::string& extension) {
    // Only the last dot counts: "take.1.wav" gives "take.1" and ".wav", while ".wav" is all title.
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        title = fileName;
        extension.clear();
    } else {
        title = fileName.substr(0, dot);
        extension = fileName.substr(dot);
    }
}

std::string Printf1(const char* format, const std::string& value) {
    // The first call only measures. The second may write size() + 1 bytes because its closing NUL
    // falls on the string's own terminator.
    const int n = std::snprintf(nullptr, 0, format, value.c_str());
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, value.c_str());
    return out;
}

bool HasMarker(const std::string& text, const char* marker) {
    return text.find(marker) != std::string::npos;
}

}  // namespace

// Decides what happens to an existing file. Unattended runs never get a question: with asking on
// the file is moved aside whatever the flag says, with asking off only when the flag is missing.
// None for an existing file means that the creation in PrepareForRecording empties it.
OverwriteAction ChooseOverwriteAction(bool asking, bool unattended, bool overwriteFlag,
                                      bool fileExists) {
    if (!fileExists) return OverwriteAction::None;
    if (!asking) {
        return unattended && !overwriteFlag ? OverwriteAction::MoveAside : OverwriteAction::None;
    }
    return unattended ? OverwriteAction::MoveAside : OverwriteAction::Ask;
}

std::string CopyName(const std::string& path) {
    for (int n = 1; n < INT_MAX; ++n) {
        std::string candidate = CopyNameFor(path, n);
        if (!files::Exists(candidate)) return candidate;
    }
    return std::string();
}

COutputLocation::~COutputLocation() { DropPrepared(); }

void COutputLocation::Attach(MessageBoxes& boxes, const OutputLocationSettings& settings,
                             const OutputCommandLine& commandLine) {
    boxes_ = &boxes;
    settings_ = settings;
    commandLine_ = commandLine;
}

void COutputLocation::SetTemplate(const std::string& text) {
    template_ = text;
    Expand();
}

void COutputLocation::SetTemplate(const std::string& text, const std::tm& when) {
    template_ = text;
    Expand(when);
}

void COutputLocation::Expand() { Expand(LocalNow()); }

void COutputLocation::Expand(const std::tm& when) {
    // The date goes first and the time step works on its result, so a "*t" brought in by the date
    // separator is replaced as well. That is why the check below looks for "*t" in the dated text
    // and not in the template.
    const std::string dated =
        ExpandDate(template_, settings_.dateSep, settings_.useSystemDateOrder, when);
    expandedName_ = ExpandTime(dated, settings_.timeSep, when);

    // A separator holding "/" would turn the date or time into directories.
    invalidReason_.clear();
    if ((HasMarker(template_, "*d") && settings_.dateSep.find('/') != std::string::npos) ||
        (HasMarker(dated, "*t") && settings_.timeSep.find('/') != std::string::npos)) {
        invalidReason_ = "the date or time separator puts a \"/\" into the file name";
    } else if (expandedName_.find('\0') != std::string::npos) {
        // System calls end a path at the first NUL, so a different, shorter name would be created.
        invalidReason_ = "the name holds a NUL character";
    }

    std::string fileName;
    SplitDirectory(expandedName_, directory_, fileName);
    // Markers and new templates can change the directory, so the limit is found anew on each
    // expansion.
    maxFileSize_ = MaxFileSizeForDirectory(directory_);
}

bool COutputLocation::ApplyFileType(const std::string& name, const std::string& formatName) {
    return ApplyFileType(name, formatName, LocalNow());
}

bool COutputLocation::ApplyFileType(const std::string& name, const std::string& formatName,
                                    const std::tm& when) {
    // A zero fileExtension setting takes the first filter and extension pair whatever the format;
    // otherwise the format name decides between the other two.
    if (settings_.fileExtension == 0) {
        dialogFilter_ = LoadString(6);
        requiredExtension_ = LoadString(7);
    } else if (formatName.find(LoadString(10)) != std::string::npos) {
        dialogFilter_ = LoadString(11);
        requiredExtension_ = LoadString(12);
    } else {
        dialogFilter_ = LoadString(8);
        requiredExtension_ = LoadString(9);
    }
    std::string directory, fileName, title, extension;
    SplitDirectory(name, directory, fileName);
    SplitExtension(fileName, title, extension);
    // The dot is added here, so the required extension must come without one: with "wav",
    // "/rec/take.1.old" becomes "/rec/take.1.wav". Markers in the name stay in the template and
    // are replaced by the Expand that follows.
    template_ = directory + title + "." + requiredExtension_;
    Expand(when);
    return true;
}

void COutputLocation::ShowFileError(const std::string& reason) {
    // Without message boxes the error is not shown, but the caller still returns kCannotCreate.
    if (boxes_ == nullptr) return;
    // A NUL would end the text early in the window: show it as "\0".
    std::string shownName;
    for (char c : expandedName_) {
        if (c == '\0') {
            shownName += "\\0";
        } else {
            shownName += c;
        }
    }
    boxes_->Ask(LoadString(1), "Could not create the file \"" + shownName + "\" (" + reason + ").",
                MsgIcon::Error, MsgButtons::Ok);
}

void COutputLocation::DropPrepared() {
    if (!prepared_.IsOpen()) return;
    // Made for a recording that never took it: an empty file of ours goes again.
    files::FileId id;
    std::uint64_t size = 0;
    if (prepared_.Identity(id) == 0 && prepared_.Size(size) == 0 && size == 0) {
        files::RemoveIfSame(preparedPath_, id);
    }
    prepared_.Close();
}

files::File COutputLocation::TakePreparedFile() { return std::move(prepared_); }

int COutputLocation::PrepareForRecording() {
    DropPrepared();
    if (!invalidReason_.empty()) {
        ShowFileError(invalidReason_);
        return kCannotCreate;
    }

    // Only a regular file (or a link to one) is ever replaced or moved aside; the question is
    // not even asked about anything else.
    files::PathState state;
    if (files::Inspect(expandedName_, state) == 0) {
        if (const std::string refusal = RefusalReason(state); !refusal.empty()) {
            ShowFileError(refusal);
            return kCannotCreate;
        }
    }

    // The rule decides for a file that is there when the preparation looks, also for one that
    // appears after this first look; one that appears while nobody could be asked is left
    // alone and the recording goes under a copy name.
    ExistingFilePolicy policy = ExistingFilePolicy::Overwrite;
    switch (ChooseOverwriteAction(settings_.askForOverwrite, commandLine_.present,
                                  commandLine_.overwrite, true)) {
        case OverwriteAction::None:
            break;
        case OverwriteAction::MoveAside:
            policy = ExistingFilePolicy::MoveAside;
            break;
        case OverwriteAction::Ask:
            policy = ExistingFilePolicy::UseCopyName;
            // A file being recorded by another run is not offered for overwriting.
            if (state.kind == files::PathKind::Regular && !RecordingInProgress(expandedName_)) {
                if (boxes_ != nullptr &&
                    boxes_->Ask(LoadString(1), Printf1(kOverwriteQuestion, expandedName_),
                                MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No) {
                    return kDeclined;
                }
                policy = ExistingFilePolicy::Overwrite;
            }
            break;
    }

    PreparedFile prepared = PrepareOutputFile(expandedName_, policy);
    if (!prepared.file.IsOpen()) {
        ShowFileError(prepared.refusal);
        return kCannotCreate;
    }
    // Recorded under a copy name when the name was in use: that is the file of this recording.
    expandedName_ = prepared.path;
    prepared_ = std::move(prepared.file);
    preparedPath_ = prepared.path;
    return kReady;
}

// Uses the directory of the last expansion, which is empty for a name without a "/".
std::uint64_t COutputLocation::FreeSpace() { return QueryFreeSpace(directory_, useExtendedQuery_); }

}  // namespace tw
