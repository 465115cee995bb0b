// Lists the wave input devices, or records from one into a raw PCM file, through the same
// layer the recorder uses (TAPEWISE_TEST_INPUT selects the built-in test input).
//
//   tapewise-wavein-capture --list
//   tapewise-wavein-capture [--device N] [--rate HZ] [--channels N] [--bits N]
//                           [--seconds S] --out FILE
// --list prints the entries of the Audio source window, numbered as --device takes them:
// 0 is "[Use available device]" (the system's choice), then every input that answers.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sync/Event.h"
#include "platform/wavein/WaveIn.h"
#include "platform/wavein/WaveInFactory.h"
#include "resources/StringTable.h"

using namespace tw;
using namespace tw::wavein;

namespace {

// Records raw PCM, with no header, from a numbered wave input into a file, or lists the inputs.
// Entries builds the numbered list that both --list and --device use. After opening the device,
// main queues four buffers, then takes them back in order, writes each one and queues it again
// until enough bytes are written. The event wakes the loop, and the header flags tell it whether
// the next buffer is finished.
constexpr unsigned kIdsUseAvailableDevice = 1131;

// The device id behind each entry of the Audio source window, entry 0 first.
std::vector<std::uint32_t> Entries(WaveInService& service, std::vector<std::string>* names) {
    std::vector<std::uint32_t> ids = {kWaveMapper};
    names->assign(1, "[" + LoadString(kIdsUseAvailableDevice) + "]");
    const std::uint32_t count = service.DeviceCount();
    for (std::uint32_t id = 0; id < count; ++id) {
        // Inputs that do not answer are left out, so an entry's number does not give its device
        // id: if ids 0 and 2 answer and 1 does not, entry 2 stands for id 2, but with all three
        // answering it stands for id 1.
        std::string name;
        if (service.ProductName(id, &name) == MMSYSERR_NOERROR) {
            ids.push_back(id);
            names->push_back(name);
        }
    }
    return ids;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tapewise-wavein-capture --list\n"
                 "       tapewise-wavein-capture [--device N] [--rate HZ] [--channels N] "
                 "[--bits N] [--seconds S] --out FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool list = false;
    long device = 0, rate = 44100, channels = 2, bits = 16, seconds = 5;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value it reads, and fails when the value is missing or has anything
        // after the digits, as in 48k.
        auto number = [&](long* value) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            *value = std::strtol(argv[++i], &end, 10);
            return *end == '\0';
        };
        bool ok = true;
        if (arg == "--list")
            list = true;
        else if (arg == "--device")
            ok = number(&device);
        else if (arg == "--rate")
            ok = number(&rate);
        else if (arg == "--channels")
            ok = number(&channels);
        else if (arg == "--bits")
            ok = number(&bits);
        else if (arg == "--seconds")
            ok = number(&seconds);
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            ok = false;
        if (!ok) return Usage();
    }
    std::shared_ptr<WaveInService> service = CreateWaveInService();
    std::vector<std::string> names;
    const std::vector<std::uint32_t> entries = Entries(*service, &names);
    if (list) {
        for (std::size_t n = 0; n < names.size(); ++n)
            std::printf("%zu: %s\n", n, names[n].c_str());
        return 0;
    }
    if (out.empty() || device < 0 || rate <= 0 || channels <= 0 || seconds <= 0) return Usage();

    WaveInFormat format;
    format.channels = static_cast<std::uint16_t>(channels);
    format.sampleRate = static_cast<std::uint32_t>(rate);
    format.bitsPerSample = static_cast<std::uint16_t>(bits);
    // 16-bit stereo at 44,100 Hz gives 4 bytes a frame and so 176,400 bytes a second.
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = format.sampleRate * format.blockAlign;

    sync::Event event;
    std::unique_ptr<WaveInDevice> wave;
    if (static_cast<std::size_t>(device) >= entries.size()) {
        std::fprintf(stderr, "there is no input %ld (--list shows them)\n", device);
        return 1;
    }
    const std::uint32_t id = entries[static_cast<std::size_t>(device)];
    MMRESULT result = service->Open(&wave, id, format, &event);
    if (result != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "open failed (%u): %s\n", result, service->ErrorText(result).c_str());
        return 1;
    }
    // Created only once the device is open, so a failed open leaves an existing file as it was.
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    // Four buffers of a quarter second each, re-queued as they come back.
    const std::uint32_t bufferBytes = std::max<std::uint32_t>(
        format.blockAlign, format.avgBytesPerSec / 4 / format.blockAlign * format.blockAlign);
    // bufferBytes is a whole number of frames, and at least one: 16-bit stereo at 11,025 Hz has
    // 11,025 bytes in a quarter second, which become 11,024. The headers point into this memory,
    // so it must neither move nor go away before they are unprepared.
    std::vector<std::vector<std::uint8_t>> memory(4, std::vector<std::uint8_t>(bufferBytes));
    std::vector<WAVEHDR> headers(4);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = memory[i].data();
        headers[i].dwBufferLength = bufferBytes;
        wave->PrepareHeader(&headers[i]);
        wave->AddBuffer(&headers[i]);
    }
    event.Reset();
    wave->Start();
    const std::uint64_t total = static_cast<std::uint64_t>(format.avgBytesPerSec) * seconds;
    std::uint64_t written = 0;
    std::size_t next = 0;
    while (written < total) {
        // The flag is checked before waiting, since one signal may stand for several finished
        // buffers. It is checked again after the reset, so a buffer already marked done by then is
        // not missed.
        if (!(HeaderFlags(headers[next]) & WHDR_DONE)) {
            if (!sync::WaitFor(event, 5000)) {
                std::fprintf(stderr, "no audio for 5 seconds\n");
                break;
            }
            event.Reset();
            continue;
        }
        WAVEHDR& h = headers[next];
        // Written before the buffer is queued again, because the device may then overwrite it.
        written += std::fwrite(h.lpData, 1, h.dwBytesRecorded, file);
        result = wave->AddBuffer(&h);
        if (result != MMSYSERR_NOERROR) {
            std::fprintf(stderr, "recording failed (%u): %s\n", result,
                         service->ErrorText(result).c_str());
            break;
        }
        next = (next + 1) % headers.size();
    }
    // Reset hands back the buffers still queued; only then may they be unprepared and the device
    // closed.
    wave->Reset();
    for (WAVEHDR& h : headers) wave->UnprepareHeader(&h);
    std::printf("%llu bytes, %u overrun(s)\n", static_cast<unsigned long long>(written),
                wave->OverrunCount());
    wave->Close();
    // Closing flushes what the stream still holds, so a write error may show only here.
    const bool closed = std::fclose(file) == 0;
    return result == MMSYSERR_NOERROR && closed && written >= total ? 0 : 1;
}
