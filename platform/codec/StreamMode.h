#pragma once
// The two ways a stream may run: Fast picks each encoder's quickest settings (real-time
// mode), Quality its better ones; both keep up with real time many times over.

namespace tw::codec {

enum class StreamMode { Fast, Quality };

}  // namespace tw::codec
