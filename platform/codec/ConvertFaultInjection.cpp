/*
 * Counts down a process-wide allowance of Convert calls and, once it is used up, hands each
 * further call the stored result.
 */
#include "platform/codec/ConvertFaultInjection.h"

#include <atomic>

#include "platform/codec/ConvertFaultState.h"

namespace tw::codec {
namespace {

// result 0 = off. callsLeft is consumed by successful calls while a fault is set.
std::atomic<int> faultResult{0};
std::atomic<unsigned> faultCallsLeft{0};

}  // namespace

void InjectConvertFault(int result, unsigned callsAllowed) {
    // The count is stored before the result, so a thread that sees the new result also sees its
    // count.
    faultCallsLeft.store(callsAllowed, std::memory_order_release);
    faultResult.store(result, std::memory_order_release);
}

void ClearConvertFault() { faultResult.store(0, std::memory_order_release); }

int TakeConvertFault() {
    const int result = faultResult.load(std::memory_order_acquire);
    if (result == 0) return 0;
    unsigned left = faultCallsLeft.load(std::memory_order_acquire);
    // A failed exchange reloads `left`, so concurrent calls each take one and the count stops at
    // 0.
    while (left > 0) {
        if (faultCallsLeft.compare_exchange_weak(left, left - 1)) return 0;
    }
    return result;
}

}  // namespace tw::codec
