#pragma once
// The wait cursor shown while a stop is in progress: an application override cursor that is
// set once and restored once, however often Show and Restore are called, and restored when the
// object goes (so a window that closes mid-stop never leaves the busy cursor behind).
// User-interface thread only.

namespace tw {

class WaitCursor {
public:
    WaitCursor() = default;
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Shows the wait cursor over every window of the program; nothing when already shown.
    void Show();
    // Gives back the cursor that was there before; nothing when not shown.
    void Restore();
    // Show() or Restore().
    void Set(bool shown);
    bool Shown() const { return shown_; }

private:
    bool shown_ = false;
};

}  // namespace tw
