#pragma once
// The welcome message of the first start. User-interface thread only.

namespace tw {

class MessageBoxes;

// On the first start (runCounter, already counting this start, is 1 or less) without command-
// line options, shows the welcome text in an OK box captioned with the product name and
// version, and returns once it is closed. Returns true when it was shown.
bool ShowWelcome(int runCounter, bool commandLinePresent, MessageBoxes& boxes);

}  // namespace tw
