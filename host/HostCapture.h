#pragma once
// What the host writes for a person to look at after the last frame.
#include <string>

// Writes the scene's fog texture as fog.png and the GUI's minimap image "warfog" as minimap.png
// into the folder (made when missing). False, with a line on stderr, for each that cannot be
// written, or when no map's fog exists.
bool CaptureFogPictures(const std::string& folder);
// Rasterises the overlay of the last frame over a plain background into overlay.png in the
// folder (made when missing). False, with a line on stderr, when it cannot be written.
bool CaptureOverlayPicture(const std::string& folder);
