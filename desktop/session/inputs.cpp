/*
 * Tests folders, images and path lengths ahead of a run, so that a bad input ends in a message
 * naming it, and builds the data folder with its link to the shaders. CheckImages also changes the
 * options: once it succeeds, the width and height are set. File system calls report through error
 * codes, which are turned into text or decide which text is given.
 */
#include "inputs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "images.h"
#include "outputs.h"
#include "world.h"

namespace fs = std::filesystem;

namespace {

// The longest path the mod opens: its path buffers hold 255 characters and the end mark.
constexpr size_t kModPathLength = 255;

} // namespace

bool CheckFolder(const std::string& folder, const char* role, std::string& error)
{
    // A link to a folder passes too, since is_directory follows links. The second query below only
    // picks the wording of the message.
    std::error_code code;
    if (fs::is_directory(folder, code)) return true;
    error = std::string("cannot read the ") + role + " " + NamedPath(folder) + ": " +
        (fs::exists(folder, code) ? "it is not a folder" : "no such folder");
    return false;
}

bool CheckImages(Options& options, std::string& error)
{
    if (options.image.empty()) {
        // A width of 0 means that no size was chosen; width and height are always set together
        // here. Without a screenshot, the depth image is not looked at.
        if (options.width == 0) {
            options.width = kDefaultWidth;
            options.height = kDefaultHeight;
        }
        return true;
    }
    // The decoded images serve the checks only and are dropped on return; what remains is the size
    // in `options`.
    Image image, depth;
    if (!LoadPng(options.image, "the screenshot", image, error)) return false;
    if (!options.depth.empty()) {
        if (!LoadPng(options.depth, "the depth image", depth, error)) return false;
        // Which colour would be the depth? None is taken for one.
        if (depth.channels > 2) {
            error = "the depth image '" + options.depth +
                "' is a colour image: give a grey PNG (8 or 16 bits, black near, white far)";
            return false;
        }
        if (depth.width != image.width || depth.height != image.height) {
            error = "the depth image '" + options.depth + "' is " + std::to_string(depth.width) + "x" +
                std::to_string(depth.height) + " but the screenshot '" + options.image + "' is " +
                std::to_string(image.width) + "x" + std::to_string(image.height) +
                ": they must be of one size";
            return false;
        }
    }
    // The limits apply here only when the size is taken from the screenshot. With a size already
    // given, a screenshot of other dimensions is accepted and the given size stays.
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

bool CheckModPaths(
    const std::string& out, const SessionSetup& session, const std::string& shaders, std::string& error)
{
    size_t longestName = 0;
    std::error_code code;
    // A shader folder that cannot be opened yields no entries, leaving the longest name at 0.
    for (const auto& entry : fs::directory_iterator(shaders, code))
        longestName = std::max(longestName, entry.path().filename().string().size());
    // Whichever is longer decides: the shader with the longest name or the log file. Exactly 255
    // characters still pass.
    const size_t longest = std::max(
        session.data.size() + strlen("shaders/") + longestName, session.folder.size() + strlen(kLogFileName));
    if (longest <= kModPathLength) return true;
    // The run's paths grow one for one with the output folder, so the excess is taken off its
    // absolute length: a folder of 120 with a longest path of 270 may have 120 + 255 - 270 = 105.
    const size_t folder = fs::absolute(out, code).string().size();
    error = "the output folder '" + out +
        "' is too deep for the mod: the run's shader and log paths in it take " + std::to_string(longest) +
        " characters, and the mod's take at most " + std::to_string(kModPathLength) +
        " (give an output folder of at most " + std::to_string(folder + kModPathLength - longest) +
        " characters)";
    return false;
}

// The loader's data folder must hold shaders/: a link to the shader folder in use.
bool MakeDataFolder(
    const std::string& staging, const std::string& shaders, std::string& data, std::string& error)
{
    // `staging` must end with '/' and exist already, as the name is simply appended and
    // create_directory makes one level only.
    data = staging + "data/";
    std::error_code code;
    fs::create_directory(data, code);
    // The target is made absolute because a relative link would be resolved from the data folder,
    // not from the working directory. The link is skipped when the folder failed, so `code` keeps
    // the first reason.
    if (!code) fs::create_directory_symlink(fs::absolute(shaders, code), data + "shaders", code);
    if (code) error = "cannot prepare the data folder " + data + ": " + code.message();
    return !code;
}
