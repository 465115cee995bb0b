// The command-line parser on arbitrary arguments: the input is split at zero bytes into the
// arguments after the program path. Checks what must hold for any line: a refused line leaves
// every field clear and shows exactly one usage window, an accepted one shows none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CCommandLineOptions.h"
#include "platform/prompt/ScriptedMessageBoxes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(std::move(current));
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) arguments.push_back(std::move(current));
    if (arguments.size() > 64) return 0;

    tw::ScriptedMessageBoxes boxes;
    const tw::CCommandLineOptions options(arguments, boxes, nullptr, nullptr);
    const bool clear = options.OutputFileName.empty() && options.OutputFormatName.empty() &&
                       options.Period == 0 && options.AutoRecord == 0 && options.AutoExit == 0 &&
                       options.Overwrite == 0 && options.StartMinimized == 0 &&
                       options.Present == 0;
    if (options.Refused() && (!clear || boxes.Count() != 1)) __builtin_trap();
    if (!options.Refused()) {
        if (boxes.Count() != 0) __builtin_trap();
        if (options.Present != (arguments.empty() ? 0 : 1)) __builtin_trap();
        if (options.ConsumedCount() != static_cast<int>(arguments.size())) __builtin_trap();
        if (options.AutoExit < 0 || options.AutoExit > 5) __builtin_trap();
    }
    for (const auto& argument : arguments) tw::CCommandLineOptions::ReadPeriod(argument);
    return 0;
}
