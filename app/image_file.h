// The radio image data file (*.dat): a 16-byte header ('P', the model code,
// the band limits as BCD digits, the save date and time, FF FF) followed by
// image offsets 16 to 447.
#pragma once

#include "framework/rtl/system.h"

constexpr int kImageFileSize = 448;
constexpr int kImageFileHeaderSize = 16;

// What the file operations ask of the main window; the main window sets
// MainWindowLink while it exists. Nil means there is nothing to refresh.
class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;
    virtual void SetFileName(const String& fileName) = 0;
    // Status bar and caption.
    virtual void UpdateStatusBar() = 0;
    // Closes or refreshes the child windows; kind 1 rebuilds them.
    virtual void RefreshChildren(int kind) = 0;
};

extern IMainWindowLink* MainWindowLink;

// Writes the image to the file through a temporary file in the same folder, so
// a failed write leaves the old file. Clears Modified on success; on failure
// says so in a message box and returns false.
bool SaveImageFile(const String& fileName);

// Reads a file into the image and makes it current: model and band follow the
// band code in the image, the function settings are sanitised, the main window
// takes the file name and refreshes. A file that is not a radio image of a
// known model is refused with a message box and changes nothing (a file of an
// unknown model also clears the file name). Returns whether the file was taken.
// A file that cannot be opened raises EFOpenError.
bool OpenImageFile(const String& fileName);
