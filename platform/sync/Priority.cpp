#include "platform/sync/Priority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tw::sync {
namespace {

// The lowest nice value this process may set without privilege (RLIMIT_NICE: 20 - limit).
int LowestReachableNice() {
    if (geteuid() == 0) return -20;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return 0;
    const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 40 : limit.rlim_cur;
    return 20 - static_cast<int>(soft > 40 ? 40 : soft);
}

}  // namespace

ThreadPriority ThreadPriorityFromLevel(int level) {
    switch (level) {
        case 1:
            return ThreadPriority::AboveNormal;
        case 2:
            return ThreadPriority::Highest;
        default:
            return ThreadPriority::Normal;
    }
}

int PriorityLevel(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::AboveNormal:
            return 1;
        case ThreadPriority::Highest:
            return 2;
        case ThreadPriority::Normal:
            break;
    }
    return 0;
}

int NiceValue(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::AboveNormal:
            return -5;
        case ThreadPriority::Highest:
            return -10;
        case ThreadPriority::Normal:
            break;
    }
    return 0;
}

int NiceValue(ProcessClass processClass) {
    switch (processClass) {
        case ProcessClass::Idle:
            return 19;
        case ProcessClass::High:
            return -10;
        case ProcessClass::Normal:
            break;
    }
    return 0;
}

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

bool SetThreadNice(pid_t threadId, int nice) {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (current == -1 && errno != 0) return false;
    const int floor = LowestReachableNice();
    if (nice < floor) nice = floor;  // a raise we are not allowed: go as far as we may
    // Never go where we could not come back from: if the way back to the current value (or
    // to 0) is closed, stay.
    if (nice > current && floor > current) return true;
    if (nice == current) return true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);  // refusal is ignored
    return true;
}

int ThreadNice(pid_t threadId) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    return nice == -1 && errno != 0 ? 0 : nice;
}

bool SetProcessClass(ProcessClass processClass) {
    const int nice = NiceValue(processClass);
    // On Linux the nice value belongs to each thread: apply it to all of ours.
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return SetThreadNice(CurrentThreadId(), nice);
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        SetThreadNice(static_cast<pid_t>(std::atoi(entry->d_name)), nice);
    }
    closedir(tasks);
    return true;
}

}  // namespace tw::sync
