/*
 * Checks the folders and images named in the options, settles the screen size and builds the data
 * folder. Each function returns false with a message in `error` for the caller to show; the file
 * system calls take an error code, so a missing path is reported rather than thrown.
 */
#include "inputs.h"

#include <filesystem>
#include <system_error>

#include "images.h"

namespace fs = std::filesystem;

bool CheckFolder(const std::string& folder, const char* role, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(folder, code)) return true;
    error = std::string("cannot read the ") + role + " '" + folder +
        "': " + (fs::exists(folder, code) ? "it is not a folder" : "no such folder");
    return false;
}

bool CheckImages(Options& options, std::string& error)
{
    // Without a screenshot the depth image is not looked at. A width of 0 means no size was
    // chosen; a chosen one stays.
    if (options.image.empty()) {
        if (options.width == 0) {
            options.width = kDefaultWidth;
            options.height = kDefaultHeight;
        }
        return true;
    }
    Image image, depth;
    if (!LoadPng(options.image, "the screenshot", image, error)) return false;
    if (!options.depth.empty()) {
        if (!LoadPng(options.depth, "the depth image", depth, error)) return false;
        if (depth.width != image.width || depth.height != image.height) {
            error = "the depth image '" + options.depth + "' is " + std::to_string(depth.width) + "x" +
                std::to_string(depth.height) + " but the screenshot '" + options.image + "' is " +
                std::to_string(image.width) + "x" + std::to_string(image.height) +
                ": they must be of one size";
            return false;
        }
    }
    // The limits apply only when the screenshot sets the size; with a size already chosen, an
    // image of other dimensions passes.
    if (options.width == 0) {
        if (image.width < kMinSize || image.width > kMaxSize || image.height < kMinSize ||
            image.height > kMaxSize) {
            error = "the screenshot '" + options.image + "' is " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + ": the width and the height must be " +
                std::to_string(kMinSize) + " to " + std::to_string(kMaxSize) + " (or give --size)";
            return false;
        }
        options.width = image.width;
        options.height = image.height;
    }
    return true;
}

// The loader's data folder must hold shaders/: a link to the shader folder in use.
bool MakeDataFolder(
    const std::string& staging, const std::string& shaders, std::string& data, std::string& error)
{
    // `staging` must end in a slash, as the names are simply appended.
    data = staging + "data/";
    std::error_code code;
    fs::create_directory(data, code);
    // Made absolute because a link's relative target is resolved from the link's own folder, not
    // the working directory. Linking fails if `shaders` is already there.
    if (!code) fs::create_directory_symlink(fs::absolute(shaders, code), data + "shaders", code);
    if (code) error = "cannot prepare the data folder " + data + ": " + code.message();
    return !code;
}
