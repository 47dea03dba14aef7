#pragma once

// The label printer's write path, compared as the braced upper-case text of a UUID.
inline constexpr char kPrinterServiceUuid[] = "{38EB4A80-C570-11E3-9507-0002A5D5C51B}";
inline constexpr char kPrinterWriteUuid[] = "{38EB4A82-C570-11E3-9507-0002A5D5C51B}";

inline constexpr char kPrinterNotSet[] = "Nu este setata nici o imprimanta, mergi la setari...";
inline constexpr char kPrinterNotFound[] = "Nu am gasit imprimanta...";
inline constexpr char kPrinterSearchStarted[] = "am inceput cautarea";
inline constexpr char kBluetoothNotWorking[] = "nu functioneaza device-ul Bluetooth.... ";

// How long a print waits for the printer to be found.
inline constexpr int kPrintLookupMs = 2000;
inline constexpr int kSettingsPrinterSearchMs = 4000;
