/*
 * Stands in for the codec windows and the error reporting, so format tests run without user input
 * and can compare what happened. The service calls the scripted windows and the reporter function;
 * the test sets the answers beforehand and reads the counters and the log afterwards. Both objects
 * must outlive the service that uses them.
 */
#pragma once
// Test doubles for the format services: codec windows that answer as told and a recorder
// of the conversion error reports.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/ConvertErrorReport.h"
#include "platform/codec/CodecDialogs.h"
#include "platform/codec/CodecResult.h"

namespace tw::test {

class ScriptedCodecDialogs : public codec::CodecDialogs {
public:
    std::function<int(codec::FormatChooseRequest&)> choose;
    int configureResult = 1;
    int chooseCalls = 0, aboutCalls = 0, configureCalls = 0;
    codec::FormatChooseRequest lastRequest;

    int ChooseFormat(codec::FormatChooseRequest& request) override {
        ++chooseCalls;
        // Copied before choose runs, so it holds the request as the service made it and not as the
        // script changed it.
        lastRequest = request;
        // An empty choose acts as a user who cancels.
        return choose ? choose(request) : codec::kErrCanceled;
    }
    int ShowAbout(int) override {
        ++aboutCalls;
        return codec::kOk;
    }
    int Configure(int) override {
        ++configureCalls;
        return configureResult;
    }
};

struct Report {
    ConvertErrorKind kind;
    unsigned operationId;
    long code;
    std::string text;
    bool operator==(const Report&) const = default;
};

struct ReportLog {
    std::vector<Report> reports;
    ConvertErrorReporter Reporter() {
        // The function holds a pointer to this log, so the log must not be moved or destroyed
        // while a reporter is in use.
        return [this](ConvertErrorKind k, unsigned op, long code, const std::string& text) {
            reports.push_back({k, op, code, text});
        };
    }
};

// Points XDG_CONFIG_HOME at a folder for the lifetime of the object.
class ConfigHome {
public:
    explicit ConfigHome(const std::string& path) {
        // The value is copied because setenv may invalidate the pointer from getenv. had_ keeps an
        // unset variable apart from an empty one, so the destructor can restore either.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old, had_ = true;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ConfigHome() {
        if (had_)
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace tw::test
