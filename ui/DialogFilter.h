#pragma once
// The save dialog's filter. The program keeps filters as pairs "description|pattern|...",
// each pattern list separated by ';' ("Wave (*.wav)|*.wav|All files (*)|*|"); Qt takes
// "description (patterns);;...". Any thread.

#include <string>

namespace tw {

// "Wave (*.wav)|*.wav|All files (*)|*|" -> "Wave (*.wav);;All files (*)". A description without
// the patterns in brackets gets them appended; an empty pair ends the list.
std::string QtFileDialogFilter(const std::string& pairs);

}  // namespace tw
