/*
 * Runs two listing threads and two converting threads at once against the manager behind
 * CodecManager::Instance(). Workers report trouble only by raising one atomic counter, which the
 * main thread checks after joining them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"

namespace tw::codec {
namespace {

// The user-interface thread lists and describes formats while the conversion thread opens
// and runs its stream: the manager's first listing of a tag must be safe against both.
TEST(CodecThreads, ListingAndStreamingAtOnce) {
    std::atomic<int> failures{0};
    auto lister = [&] {
        for (const auto& tag : CodecManager::Instance().Tags())
            for (const auto& r : CodecManager::Instance().Formats(tag.tag)) {
                std::string text;
                if (CodecManager::Instance().Describe(r.View(), text) != kOk) ++failures;
            }
    };
    auto converter = [&](std::uint16_t tag) {
        const auto formats = CodecManager::Instance().Formats(tag);
        if (formats.empty()) {
            ++failures;
            return;
        }
        FormatRecord capture;
        // Suggest supplies the capture format for the last listed format of the tag, so the stream
        // is opened with a pair the manager itself proposed.
        if (CodecManager::Instance().Suggest(formats.back().View(), capture) != kOk) {
            ++failures;
            return;
        }
        std::unique_ptr<CodecStream> stream;
        if (CodecStream::Open(stream, capture.View(), formats.back().View(), StreamMode::Fast) !=
            kOk) {
            ++failures;
            return;
        }
        // A quarter of a second of constant bytes is enough, since only the result code is checked
        // and not the sound.
        std::vector<std::uint8_t> in(capture.Fields().avgBytesPerSec / 4, 0x10);
        std::vector<std::uint8_t> out(stream->MaxOutputBytes(in.size()));
        std::size_t used = 0, produced = 0;
        if (stream->Convert(in.data(), in.size(), out.data(), out.size(), kConvertEnd, used,
                            produced) != kOk)
            ++failures;
    };
    std::vector<std::thread> threads;
    threads.emplace_back(lister);
    threads.emplace_back(converter, std::uint16_t(0x55));
    threads.emplace_back(converter, std::uint16_t(0x11));
    threads.emplace_back(lister);
    // The lambdas hold references to locals of this test, so the threads must end before the count
    // is read and the locals go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace tw::codec
