#pragma once
// The record the main window shares with both workers: the ring's buffer headers, its sizes
// and settings, and the two counting semaphores through which buffers pass between the
// recording thread (freeSlots -> device -> filledSlots) and the conversion thread
// (filledSlots -> converter -> freeSlots).
//
// The main window fills the plain fields before it starts the workers (and before each
// command that reads them: device, fileType, closePeriodBuffers, splitSizeBytes); the
// workers copy what they need at Start. The semaphores are made by the first worker to start
// and closed by the last to stop (CWorkerThread), always on the main window's thread.

#include <cstdint>
#include <memory>

#include "platform/sync/Semaphore.h"
#include "platform/wavein/WaveIn.h"

namespace tw {

struct CBufferRing {
    wavein::WAVEHDR* headers = nullptr;   // bufferCount headers; the array is the main window's
    std::uint32_t bufferSize = 0;         // bytes per buffer: one second of the capture format
    std::uint32_t bufferCount = 0;        // TotalBuffTime + BeReadyTime + 2
    std::int32_t holdCount = 0;           // BeReadyTime + 1: the pre-record threshold
    std::uint64_t splitSizeBytes = 0;     // output part size in bytes, 0 = no splitting
    std::int32_t fileType = 0;            // 0 = WAV file, otherwise headerless
    std::int32_t device = 0;              // 0 = the system's default input, n >= 1 = device n - 1
    std::int32_t closePeriodBuffers = 0;  // buffers between forced flushes, 0 = none

    std::unique_ptr<sync::Semaphore> freeSlots;    // buffers the recorder may queue
    std::unique_ptr<sync::Semaphore> filledSlots;  // buffers filled, not yet taken
    // Workers holding copies of the two semaphores (main window's thread only).
    std::int32_t semaphoreUsers = 0;
};

}  // namespace tw
