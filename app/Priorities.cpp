/*
 * Reads four settings items as numbers and turns them into one PriorityChoice: the process item
 * through the process class mapping, the three thread items through the thread priority mapping.
 * The settings are only read, and no priority is changed here.
 */
#include "app/Priorities.h"

#include "app/CSettings.h"

namespace tw {
namespace {

int CurrentValue(const CSettings& settings, int item) {
    int value = -1;  // a value outside the table: normal
    settings.GetInt(item, value);
    return value;
}

}  // namespace

sync::ThreadPriority ThreadPriorityFromItemValue(int value) {
    return sync::ThreadPriorityFromLevel(value);
}

sync::ProcessClass ProcessClassFromItemValue(int value) {
    switch (value) {
        case 0:
            return sync::ProcessClass::Idle;
        case 2:
            return sync::ProcessClass::High;
        // Value 1 lands here, together with the -1 of CurrentValue and other numbers outside the
        // table.
        default:
            return sync::ProcessClass::Normal;
    }
}

PriorityChoice PrioritiesFromSettings(const CSettings& settings) {
    PriorityChoice choice;
    choice.process = ProcessClassFromItemValue(CurrentValue(settings, item::Process));
    choice.conversionThread =
        ThreadPriorityFromItemValue(CurrentValue(settings, item::ConversionThread));
    choice.recordingThread =
        ThreadPriorityFromItemValue(CurrentValue(settings, item::RecordingThread));
    choice.userInterfaceThread =
        ThreadPriorityFromItemValue(CurrentValue(settings, item::UserIntThread));
    return choice;
}

}  // namespace tw
