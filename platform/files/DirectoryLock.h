#pragma once
// The advisory lock (flock) of one folder, held for the object's life. Runs of the program
// that prepare an output file in the same folder take it around their look at the names and
// the creation of the file, so that one run's checks and the other's creation cannot
// interleave. Other programs do not take it: it orders our runs only, and everything done
// under it still checks what it finds.
//
// Taking it waits for another holder (which holds it for a moment only). A folder that cannot
// be opened or locked (a network file system without flock, say) is simply not locked: Held()
// is false and the caller goes on without.
//
// Used by one thread; not copied.

#include <string>

namespace tw::files {

class DirectoryLock {
public:
    // `directory` "" is the current directory.
    explicit DirectoryLock(const std::string& directory);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace tw::files
