#pragma once
// The JPEG writer of the imaging routines (libjpeg-turbo underneath).
//
// SaveDibAsJpeg writes the picture of a cDIBSection as a baseline colour JPEG
// of the given quality (1 to 100; the program passes 90). The file is written
// beside the target and renamed over it only when complete, so a failed write
// leaves an old file of that name as it was. When it replaces a file, the new
// file gets the old one's permissions and access and modification times.
// Failures raise vb::Error 26001 with the source "<program>.mIntelJPEGLibrary"
// and the description "Failed to initialise the IJL library: <n>" or
// "Failed to save to JPG <n>" (n: the encoder's negative status). It never ends
// the program and never returns false.
#include <QString>
#include <cstdint>

class cDIBSection;

constexpr int errJpegLibrary = 26001;

bool SaveDibAsJpeg(const cDIBSection &dibSource, const QString &sPath, int32_t lJpegQuality);

// The same writer; keepStamp false leaves the new file with fresh times (the
// image exports replace a file the user chose anew); the permissions of a
// replaced file stay either way.
bool WriteJpegFile(const cDIBSection &dibSource, const QString &sPath, int32_t lJpegQuality, bool keepStamp);
