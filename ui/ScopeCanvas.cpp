/*
 * Draws captured buffers into a small screen and, while pictures for it are kept, into a finer
 * one, then has the presenter show the result. Both change under the same lock, so a reader does
 * not meet one half updated. Initialise opens the gate by setting the ready flag and Release
 * closes it; in between, Draw supplies the levels and the setters redraw what the new state calls
 * for.
 */
#include "ui/ScopeCanvas.h"

#include <utility>

namespace tw {

sync::Mutex& ScopeCanvas::ProcessLock() {
    // Constructed on the first call, once even if two threads arrive together, so it does not
    // depend on the start-up order of other statics.
    static sync::Mutex lock;
    return lock;
}

void ScopeCanvas::Initialise(const ScopeRenderer::Image& logo, std::uint32_t faceColour,
                             const ScopeRenderer::Image& monoColourMap,
                             const ScopeRenderer::Image& stereoColourMap) {
    sync::SingleLock lock(ProcessLock());
    renderer_.SetPictures(logo, faceColour, monoColourMap, stereoColourMap);
    renderer_.DrawBackground(!IsEnabled());
    detail_.SetFaceColour(faceColour);
    detail_.DrawBackground(!IsEnabled());
    ready_ = true;
}

bool ScopeCanvas::SetDetail(int width, int height, std::vector<std::uint32_t> logo,
                            std::uint32_t faceColour, std::vector<std::uint32_t> monoColourMap,
                            std::vector<std::uint32_t> stereoColourMap) {
    sync::SingleLock lock(ProcessLock());
    // Wrong sizes also drop the earlier detail. The present below still goes out, since ReadDetail
    // now returns false.
    const bool kept = detail_.SetPictures(width, height, std::move(logo), faceColour,
                                          std::move(monoColourMap), std::move(stereoColourMap));
    if (renderer_.ShowsLevels()) {
        detail_.Render(renderer_.Segments(), renderer_.LevelsStereo());
    } else {
        detail_.DrawBackground(!IsEnabled());
    }
    if (ready_ && presenter_ != nullptr) {
        presenter_->PresentLocked();
    }
    return kept;
}

void ScopeCanvas::ClearDetail() {
    sync::SingleLock lock(ProcessLock());
    detail_.Clear();
    if (ready_ && presenter_ != nullptr) {
        presenter_->PresentLocked();
    }
}

void ScopeCanvas::SetEnabled(bool enabled) {
    // Stored under the lock, so that a Draw waiting for it sees the new state.
    sync::SingleLock lock(ProcessLock());
    enabled_.store(enabled, std::memory_order_relaxed);
    // Before Initialise only the flag is kept; Initialise then picks the background from it.
    if (!ready_) {
        return;
    }
    renderer_.DrawBackground(!enabled);
    detail_.DrawBackground(!enabled);
    if (presenter_ != nullptr) {
        presenter_->PresentLocked();
    }
}

void ScopeCanvas::SetFaceColour(std::uint32_t faceColour) {
    sync::SingleLock lock(ProcessLock());
    if (!ready_) {
        return;
    }
    renderer_.SetFaceColour(faceColour);
    detail_.SetFaceColour(faceColour);
    // While enabled the greyed logo is only recoloured, ready for the next switch-off.
    if (!IsEnabled()) {
        renderer_.DrawBackground(true);
        detail_.DrawBackground(true);
        if (presenter_ != nullptr) {
            presenter_->PresentLocked();
        }
    }
}

void ScopeCanvas::SetFormat(unsigned flags) {
    stereo_.store((flags & kFormatStereo) != 0, std::memory_order_relaxed);
    sixteenBit_.store((flags & kFormatSixteenBit) != 0, std::memory_order_relaxed);
}

bool ScopeCanvas::Draw(const std::uint8_t* data, std::uint32_t byteCount) {
    // Turns idle calls away without waiting for the lock; the flag is tested again below because
    // SetEnabled may have run during the wait.
    if (!IsEnabled() || data == nullptr || byteCount == 0) {
        return false;
    }
    sync::SingleLock lock(ProcessLock());
    if (!ready_ || !IsEnabled()) {
        return false;
    }
    // Read once, so both pictures use the same layout even if SetFormat runs meanwhile.
    const bool stereo = stereo_.load(std::memory_order_relaxed);
    renderer_.Render(data, byteCount, stereo, sixteenBit_.load(std::memory_order_relaxed));
    // Must follow the renderer's Render, whose segments it draws.
    detail_.Render(renderer_.Segments(), stereo);
    if (presenter_ != nullptr) {
        presenter_->PresentLocked();
    }
    return true;
}

void ScopeCanvas::Release() {
    sync::SingleLock lock(ProcessLock());
    ready_ = false;
}

}  // namespace tw
