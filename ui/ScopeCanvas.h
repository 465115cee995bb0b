#pragma once
// The oscilloscope's state shared between the recording thread (Draw) and the user-interface
// thread (switching, painting), without any toolkit. The widget COscilloscope wraps it.
//
// One lock, shared by every canvas of the process, guards the renderer (the images and the
// pictures) and the ready flag. Draw and SetEnabled call the presenter with that lock held;
// a presenter must only schedule the painting (post an event), never paint or take the
// lock itself. ReadScreen hands the screen to its callback with the lock held, for painting.
//
// SetFormat and the enabled flag are plain stores that Draw reads without the lock; they are
// atomics so that a change from the user-interface thread during a recording is well defined.

#include <atomic>
#include <cstdint>

#include "platform/sync/Mutex.h"
#include "ui/ScopeDetail.h"
#include "ui/ScopeRenderer.h"

namespace tw {

class ScopePresenter {
public:
    virtual ~ScopePresenter() = default;
    // Called with the process-wide scope lock held, on the thread that drew.
    virtual void PresentLocked() = 0;
};

class ScopeCanvas {
public:
    static constexpr unsigned kFormatStereo = 1;
    static constexpr unsigned kFormatSixteenBit = 2;

    explicit ScopeCanvas(ScopePresenter* presenter = nullptr) : presenter_(presenter) {}

    // User-interface thread. Takes the pictures and shows the background for the current
    // enabled state (without presenting; the widget paints when it is shown).
    void Initialise(const ScopeRenderer::Image& logo, std::uint32_t faceColour,
                    const ScopeRenderer::Image& monoColourMap,
                    const ScopeRenderer::Image& stereoColourMap);

    // User-interface thread: store the flag, draw the background, present.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }

    // User-interface thread, when the palette changed: the greyed logo takes the new face
    // colour, and is shown anew (and presented) while the display is off.
    void SetFaceColour(std::uint32_t faceColour);

    // User-interface thread: the display at a scaled screen's resolution as well, from
    // pictures of width x height device pixels (ScopeDetail::SetPictures), brought to what the
    // 64 x 32 screen shows and presented. False (and no detail kept) for pictures of the wrong
    // size. ClearDetail goes back to the 64 x 32 screen only.
    bool SetDetail(int width, int height, std::vector<std::uint32_t> logo, std::uint32_t faceColour,
                   std::vector<std::uint32_t> monoColourMap,
                   std::vector<std::uint32_t> stereoColourMap);
    void ClearDetail();

    // User-interface thread: bit 0 stereo, bit 1 16-bit samples.
    void SetFormat(unsigned flags);

    // Recording thread: renders one buffer and presents. Nothing happens while the display
    // is off, before Initialise, after Release, for null data or for 0 bytes.
    // Returns true when a picture was rendered.
    bool Draw(const std::uint8_t* data, std::uint32_t byteCount);

    // Any thread: calls f(const ScopeRenderer::Image&) under the lock. Returns false (f not
    // called) before Initialise and after Release.
    template <class F>
    bool ReadScreen(F&& f) const {
        sync::SingleLock lock(ProcessLock());
        if (!ready_) {
            return false;
        }
        f(renderer_.Screen());
        return true;
    }

    // Any thread: calls f(const ScopeDetail&) under the lock while there is a detailed
    // display. Returns false (f not called) without one, before Initialise and after Release.
    template <class F>
    bool ReadDetail(F&& f) const {
        sync::SingleLock lock(ProcessLock());
        if (!ready_ || !detail_.HasPictures()) {
            return false;
        }
        f(detail_);
        return true;
    }

    // User-interface thread, when the window goes away: from now on nothing is drawn or
    // presented. Draw calls in progress on another thread have finished when it returns.
    void Release();

private:
    static sync::Mutex& ProcessLock();

    ScopePresenter* const presenter_;
    // Guarded by ProcessLock().
    ScopeRenderer renderer_;
    ScopeDetail detail_;
    bool ready_ = false;
    // Written by the user-interface thread, read by Draw on the recording thread; each is
    // independent, so relaxed ordering is enough (a buffer drawn with the old format is only
    // a one-buffer glitch on screen).
    std::atomic<bool> enabled_{true};
    std::atomic<bool> stereo_{false};
    std::atomic<bool> sixteenBit_{false};
};

}  // namespace tw
