#pragma once
// The priority table of the settings: the values of the items Process, ConversionThread,
// RecordingThread and UserIntThread turned into a process class and thread priorities.
//
//   item value   thread priority   process class
//   0            normal            idle
//   1            above normal      normal
//   2            highest           high
//   other        normal            normal
//
// The main window's ApplyPriorities applies the result. Pure functions; any thread.

#include "platform/sync/Priority.h"

namespace tw {

class CSettings;

struct PriorityChoice {
    sync::ProcessClass process = sync::ProcessClass::Normal;
    sync::ThreadPriority conversionThread = sync::ThreadPriority::Normal;
    sync::ThreadPriority recordingThread = sync::ThreadPriority::Normal;
    sync::ThreadPriority userInterfaceThread = sync::ThreadPriority::Normal;
};

sync::ThreadPriority ThreadPriorityFromItemValue(int value);
sync::ProcessClass ProcessClassFromItemValue(int value);

// The current values of the four items of `settings`, through the table above.
PriorityChoice PrioritiesFromSettings(const CSettings& settings);

}  // namespace tw
