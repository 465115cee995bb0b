#pragma once
// The codec manager's windows answered from a script: the chooser "chooses" the record given
// (or is cancelled), the about box and the settings dialog are only counted.

#include <functional>
#include <optional>

#include "platform/codec/CodecDialogs.h"
#include "platform/codec/CodecResult.h"

namespace tw::test {

class ScriptedCodecDialogs final : public codec::CodecDialogs {
public:
    // The next choice; nullopt: the user cancels.
    std::optional<codec::FormatRecord> choice;
    std::string choiceName;
    int chooserRuns = 0;
    int configureRuns = 0;
    // What the last chooser run was asked to list.
    bool lastOnlyRecordable = false;
    std::function<bool(const codec::FormatRecord& capture)> lastCanRecord;

    int ChooseFormat(codec::FormatChooseRequest& request) override {
        ++chooserRuns;
        lastOnlyRecordable = request.onlyRecordable;
        lastCanRecord = request.canRecord;
        if (!choice) return codec::kErrCanceled;
        request.format = *choice;
        request.name = choiceName;
        return 0;
    }
    int ShowAbout(int) override { return 0; }
    int Configure(int) override {
        ++configureRuns;
        return 0;
    }
};

}  // namespace tw::test
