#pragma once
// What the recording thread draws every captured buffer into. The main window's oscilloscope
// control implements it; the engine only knows this interface, so it never touches a widget.
// Draw() is called on the recording thread, with the buffer's PCM data in the capture format,
// and must not block for long (the implementation takes its own lock for one rendering).

#include <cstdint>

namespace tw {

class OscilloscopeSink {
public:
    virtual ~OscilloscopeSink() = default;
    virtual void Draw(const std::uint8_t* data, std::uint32_t byteCount) = 0;
};

}  // namespace tw
