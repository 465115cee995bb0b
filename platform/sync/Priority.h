#pragma once
// Thread priorities and process priority classes, mapped to Linux nice values.
//
//   thread:  Normal 0, AboveNormal -5, Highest -10 (relative to nothing: absolute nice values)
//   process: Idle 19, Normal 0, High -10
//
// Raising priority (a lower nice value) needs CAP_SYS_NICE or a large enough RLIMIT_NICE; a
// refused raise is ignored and reported as success, since the program works at any priority.
// A change that an unprivileged user could not undo later (lowering below what RLIMIT_NICE
// lets us come back from) is not made at all, so that the idle class used during a stop can
// always be left again.

#include <sys/types.h>

namespace tw::sync {

enum class ThreadPriority { Normal, AboveNormal, Highest };
enum class ProcessClass { Idle, Normal, High };

// The priority levels the settings store and the workers take: 0 normal, 1 above normal,
// 2 highest; any other level is normal.
ThreadPriority ThreadPriorityFromLevel(int level);
int PriorityLevel(ThreadPriority priority);

int NiceValue(ThreadPriority priority);
int NiceValue(ProcessClass processClass);

// Sets the nice value of one thread (its kernel thread id). Always returns true unless the
// thread does not exist.
bool SetThreadNice(pid_t threadId, int nice);

// The nice value of one thread (its kernel thread id); 0 when it cannot be read.
int ThreadNice(pid_t threadId);

// Sets the priority class of the whole process: every thread of it.
bool SetProcessClass(ProcessClass processClass);

// The calling thread's kernel id.
pid_t CurrentThreadId();

}  // namespace tw::sync
