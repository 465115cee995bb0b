#pragma once
// Closing a named D-Bus connection for good. QtDBus deletes a connection's object later, on its
// own thread, and until then that object may still reach the objects registered on it; a test
// that deleted those, or a process that went on to exit, would race it. So this waits for it.

#include <QString>

namespace tw::test {

// Disconnects the connection `name` (nothing to do when there is none) and waits until QtDBus
// has deleted it; every other copy of it must be gone first. False, and the test fails, when it
// is still there after the (generous) deadline.
bool CloseConnection(const QString& name);

}  // namespace tw::test
