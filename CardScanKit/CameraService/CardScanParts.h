#pragma once

#include "CardScanKit/CameraService/CameraSource.h"

#include <QString>

#include <memory>

namespace tessary {

// Where the scanner's two heavy parts are: the text recognition helper and the camera plug-in,
// beside the application first ("cardscan-ocr", "plugins/CardScanCamera.bundle/…"), else where the
// build put them.
namespace CardScanParts {

inline constexpr const char* cameraVariable = "TESSARY_CAMERA";

QString recognizerProgram();
// Loads the camera plug-in on first use and keeps it for the life of the process; null, said once
// on the console, when it cannot be loaded.
CameraSourceFactory* cameraFactory();
// A source for this run: the GStreamer description of TESSARY_CAMERA when set, else the default
// camera; none when the plug-in is missing.
std::unique_ptr<CameraSource> makeCameraSource();

} // namespace CardScanParts

} // namespace tessary
