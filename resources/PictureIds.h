#pragma once
// Resource numbers of the program's pictures: bitmaps and icons. The pictures themselves are
// drawn by resources/pictures (Qt); these numbers are plain data usable anywhere.

namespace tw::picture {

// Icons.
inline constexpr int kAppIcon = 128;
inline constexpr int kTrayIcon = 149;           // notification area, normal
inline constexpr int kTrayIconRecording = 150;  // notification area, second phase of flashing

// Oscilloscope pictures, 64 x 32.
inline constexpr int kLogo = 139;
inline constexpr int kMonoColourMap = 140;
inline constexpr int kStereoColourMap = 141;

// CPU indicator images, entries 0 (not recording) to 5 (load levels 1 to 5).
inline constexpr int kCpuIndicator[6] = {101, 183, 103, 184, 104, 185};

// Bitmap buttons: base + state offset. Push buttons have a normal, pressed and disabled
// picture; toggles also the checked variants.
inline constexpr int kButtonNormal = 0;
inline constexpr int kButtonNormalChecked = 1;
inline constexpr int kButtonPressed = 2;
inline constexpr int kButtonPressedChecked = 3;
inline constexpr int kButtonDisabled = 6;
inline constexpr int kButtonDisabledChecked = 7;

inline constexpr int kRecordButton = 300;
inline constexpr int kPauseButton = 310;
inline constexpr int kStopButton = 320;
inline constexpr int kPlayButton = 330;
inline constexpr int kBufferModeToggle = 340;  // BR
inline constexpr int kMixerButton = 350;
inline constexpr int kInfoButton = 360;
inline constexpr int kConfigButton = 370;  // CFG
inline constexpr int kFastToggle = 380;
inline constexpr int kWaveToggle = 390;

}  // namespace tw::picture
