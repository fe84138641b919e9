/*
 * Writes the fog, minimap and overlay pictures as PNG files, reporting failure by return value and
 * stderr.
 */
#include "HostCapture.h"

#include <cstdio>
#include <filesystem>

#include "tessaryn_image.h"
#include "zeph_scene.h"
#include "zeph_overlay_capture.h"
#include "zeph_texture.h"

bool CaptureFogPictures(const std::string& folder)
{
    // With an error code nothing is thrown for a folder that cannot be made, or an empty name; the
    // saves below then decide the result.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    zeph::CTexture* fog = zeph::GetSceneManager(0)->GetWarfog().texture.get();
    zeph::CTexture* minimap = Tessaryn::ImagesetManager::getSingleton().getTexture("warfog");
    if (!fog || !minimap) {
        std::fprintf(stderr, "ludrack_host: no map's fog to capture\n");
        return false;
    }
    // "out" and "out/" both give "out/fog.png"; an empty folder stays empty, giving a path
    // relative to the working directory.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    bool ok = zeph::SaveTexturePng(fog, base + "fog.png");
    // The save stands left of && so the minimap is still written after the fog failed.
    ok = zeph::SaveTexturePng(minimap, base + "minimap.png") && ok;
    if (!ok) std::fprintf(stderr, "ludrack_host: the fog pictures could not be written to %s\n", folder.c_str());
    return ok;
}

bool CaptureOverlayPicture(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + "overlay.png";
    if (!zeph::CaptureOverlay(path)) {
        std::fprintf(stderr, "ludrack_host: the overlay could not be written to %s\n", path.c_str());
        return false;
    }
    std::printf("ludrack_host: overlay written to %s\n", path.c_str());
    return true;
}
