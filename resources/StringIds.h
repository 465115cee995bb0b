#pragma once
// Numbers of the string-table texts that more than one part of the program shows: the product
// name, the device list's first entry, and the names and captions of the failure reports.
// Every user of these numbers takes them from here.

namespace tw {

inline constexpr unsigned kIdsProductName = 1;
// "Use available device", shown in square brackets as the first entry of a device list.
inline constexpr unsigned kIdsUseAvailableDevice = 1131;

// Captions and parts of the failure reports.
inline constexpr unsigned kIdsRecordingError = 1139;
inline constexpr unsigned kIdsAudioInput = 1140;
inline constexpr unsigned kIdsConversionOrWritingError = 1141;
inline constexpr unsigned kIdsAudioDataOutput = 1142;
inline constexpr unsigned kIdsUnknownErrorCode = 1144;

// Names of the operations a failure report names: the format and driver services...
inline constexpr unsigned kIdsAcmFormatChoose = 1501;
inline constexpr unsigned kIdsAcmStreamConvert = 1502;
inline constexpr unsigned kIdsAcmStreamOpen = 1503;
inline constexpr unsigned kIdsAcmStreamPrepareHeader = 1504;
inline constexpr unsigned kIdsAcmFormatSuggest = 1508;
inline constexpr unsigned kIdsAcmFormatTagDetails = 1509;
inline constexpr unsigned kIdsAcmFormatDetails = 1510;
// ...and the output file writer.
inline constexpr unsigned kIdsOutFileClose = 1512;
inline constexpr unsigned kIdsOutFileOpen = 1513;
inline constexpr unsigned kIdsOutFileWrite = 1514;

// Codec result n has its text at kIdsCodecErrorBase + n, where the table has one.
inline constexpr unsigned kIdsCodecErrorBase = 3000;

}  // namespace tw
