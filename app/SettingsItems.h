#pragma once
// The numbers of the settings items, named after their keys. Callers pass them to CSettings
// (for example settings.GetInt(item::FileExtension, value)); the numbering is fixed, since
// SaveAll and LoadAll go through the items in this order.

namespace tw::item {

enum Number : int {
    WaveFormatExt = 0,    // FileFormat/WAVEFORMATEX_EXT, record (the 218-byte format record)
    OutFormatName,        // FileFormat, text
    FileExtension,        // FileFormat, number
    FileName,             // FileFormat, text
    Process,              // Priority, number
    ConversionThread,     // Priority, number
    RecordingThread,      // Priority, number
    UserIntThread,        // Priority, number
    ShowAllFormats,       // Others, number
    QuickConvMode,        // Others, flag
    UseToolTips,          // Others, flag
    ViewTapewiseIn,       // Others, number
    StstemTrayIconFlash,  // Others, flag (the key is spelt so in the file)
    EnableOscilloscope,   // Others, flag
    DateSep,              // Others, text
    TimeSep,              // Others, text
    OptActivePage,        // Others, number
    TotalBuffTime,        // Others, number
    UseSystemDateOrder,   // Others, flag
    RunCounter,           // Others, number
    AskForOverwrite,      // Others, flag
    RecordingDevice,      // Others, number
    RecordingSource,      // Others, number
    BeReadyTime,          // Others, number
    ClosePeriod,          // Others, number
    SplitSizeValue,       // Others, number
    SplitSizeUnit,        // Others, number
    CheckFreeSpace,       // Others, flag
    MixerPath,            // Others, text
    MixerArg,             // Others, text
    InpFileName,          // FileFormat, text
    RecordingDeviceName,  // Others, text: the chosen input's device key, beside RecordingDevice
    Count                 // 32: not an item
};

}  // namespace tw::item
