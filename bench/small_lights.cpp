// What the fast path keeps of the look, measured against the path as designed through the preview
// tool (the real mod in the desktop world), at 1280x720:
//   - the light bloom adds around each small light of a night frame (night_frames.h), fast path
//     against as designed, on the tuning set and on the held-out set;
//   - the flicker of a 2.5 px lamp's glow while it moves a quarter pixel a frame, 12 frames;
//   - PSNR of the fast path against the path as designed, each effect alone and all together,
//     on the built-in scene and on a screenshot with depth;
//   - bloom's reach in screen heights at radius 1 to 20 on both paths.
// Prints figures; it does not judge them. Each run is a process of its own (a loaded mod stays
// loaded), several at once.
//
// usage: lumenvista-small-lights [--jobs N] [--keep DIR]   (--keep: leave the images there)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/night_frames.h"
#include "desktop/common/png_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFlickerFrames = 12;
// Over 12 frames the lamp moves 0 to 2.75 px, so the tuning lamp, which moves along x alone, meets
// each quarter-pixel phase three times.
constexpr float kFlickerStep = 0.25f;

// Pixels lie row by row, three bytes each. A default Image holds none, so a run's failed flag has
// to be checked before its image is read.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // Weighs the stored 8-bit values as they are, with no gamma undone, giving 0 for black and 1
    // for white. There is no bounds check: x and y must lie inside the image.
    float luma(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
    }
};

// One run of the preview tool: settings, screenshot (empty: the built-in scene) and its depth.
struct Run {
    std::string settings;
    std::string image;
    std::string depth;
    // Frames the tool draws. Only the last is saved and read back.
    int frames = 3;
    Image out;
    // Once set, `out` may be empty or come from the wrong path, so callers must skip the run.
    bool failed = false;
};

// Set once in main before a worker thread starts and only read after that, so it needs no lock.
fs::path work;

// Runs the tool once in a folder of its own and leaves the result in `run`. The index must be
// unique in the process: two runs with the same one would overwrite each other's settings and
// output.
void Execute(Run& run, int index)
{
    const fs::path folder = work / ("run-" + std::to_string(index));
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the settings are on disk
    // before the tool starts.
    std::ofstream(folder / "settings.ini") << run.settings;
    // Each path is in single quotes so that the shell keeps one with spaces as a single argument.
    std::string command = std::string("'") + LV_PREVIEW + "' --size " + std::to_string(kWidth) + "x" +
        std::to_string(kHeight) + " --frames " + std::to_string(run.frames) + " --settings '" +
        (folder / "settings.ini").string() + "' --out '" + (folder / "out").string() +
        "' --save last --no-compare";
    if (!run.image.empty()) command += " --image '" + run.image + "'";
    if (!run.depth.empty()) command += " --depth '" + run.depth + "'";
    command += " >'" + (folder / "preview.txt").string() + "' 2>&1";
    char frame[32];
    // Frames are numbered from 0: the last of 3 is frame-0002.png, the last of 30 is
    // frame-0029.png.
    std::snprintf(frame, sizeof frame, "frame-%04d.png", run.frames - 1);
    int channels = 3;
    // The PNG is read only when the tool has exited with 0; otherwise `out` stays empty.
    run.failed = std::system(command.c_str()) != 0 ||
        !png::ReadFile(
            (folder / "out" / frame).string().c_str(), channels, run.out.width, run.out.height, run.out.rgb);
    // Has to be read before the out folder is removed below. A log that cannot be opened gives
    // empty text and does not fail the run.
    std::ifstream log(folder / "out" / "morvek.Lumenvista.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // With that message in the log, the figures for the fast path would not be its own, so the run
    // counts as failed even though it has an image.
    if (text.find("Fast path left out") != std::string::npos) run.failed = true;
    if (run.failed) std::fprintf(stderr, "a run failed; see %s\n", folder.c_str());
    // The frames are in memory by now. The settings and the tool's printed text stay in the run's
    // folder.
    fs::remove_all(folder / "out");
}

// Every run, `jobs` at a time.
void ExecuteAll(std::vector<Run>& runs, int jobs)
{
    // Shared by this call's threads and set back to 0 for each batch, so two calls must not
    // overlap.
    static std::atomic<int> next{0};
    // Carries on from one call to the next so that folder names never repeat: SmallLights takes
    // run-0 to run-5, and the first batch of Flicker takes the next 36, run-6 to run-41.
    static int numbered = 0;
    const int base = numbered;
    numbered += static_cast<int>(runs.size());
    next = 0;
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) {
        threads.emplace_back([&runs, base] {
            // The atomic increment hands each index to one thread, which writes to that Run alone,
            // so the vector needs no lock as long as it isn't resized meanwhile.
            for (int i = next++; i < static_cast<int>(runs.size()); i = next++) Execute(runs[i], base + i);
        });
    }
    // Callers read the images as soon as this returns, and the threads hold references to `runs`
    // and `base`, so all must have ended here.
    for (std::thread& thread : threads) thread.join();
}

// The settings on one path, without anisotropy (the game alone applies none), into the Misc
// section if they have one.
std::string WithPath(const std::string& settings, bool fast)
{
    const std::string misc = std::string("Anisotropy=0\nFastPath=") + (fast ? "1" : "0") + "\n";
    // Looks for an existing section so that the text never gets a second one. "[Misc]\nTrails=1\n"
    // becomes Misc with Anisotropy, FastPath and then Trails. Without the section it is appended,
    // which needs the settings to end in a newline.
    const size_t at = settings.find("[Misc]\n");
    if (at == std::string::npos) return settings + "[Misc]\n" + misc;
    std::string text = settings;
    // 7 is the length of "[Misc]\n", so the keys go in right below the section's header.
    return text.insert(at + 7, misc);
}

// Returns the path to hand to a Run as its image. The name must be unique, because the file is
// read later, when the batch runs.
std::string WriteNight(const std::string& name, int set, const std::vector<night::Light>& lights)
{
    const std::string path = (work / (name + ".png")).string();
    const std::vector<uint8_t> pixels = night::Draw(kWidth, kHeight, night::Backdrop(set), lights);
    png::Write(path.c_str(), kWidth, kHeight, 3, pixels.data());
    return path;
}

// The light one run adds over another within `radius` of (x, y), in pixels of full white.
double AddedLight(const Image& with, const Image& without, float x, float y, float radius)
{
    double sum = 0;
    // The loops cover the square around the circle, cut off at the screen's edges; the distance
    // test inside picks the pixels.
    for (int py = std::max(0, static_cast<int>(y - radius));
         py <= std::min(kHeight - 1, static_cast<int>(y + radius)); ++py) {
        for (int px = std::max(0, static_cast<int>(x - radius));
             px <= std::min(kWidth - 1, static_cast<int>(x + radius)); ++px) {
            // Measured from the pixel's centre. Differences keep their sign, so a pixel that got
            // darker takes away from the sum; ten pixels each brighter by 0.1 add up to 1.
            if (std::hypot(px + 0.5f - x, py + 0.5f - y) <= radius)
                sum += with.luma(px, py) - without.luma(px, py);
        }
    }
    return sum;
}

// How far the glow of the lamp's debug layer reaches past its edge, in screen heights: the first
// ring whose mean falls below a tenth of the peak.
float Reach(const Image& frame, float lampRadius)
{
    // The lamp is taken to be at the centre of the frame, where BloomReach draws it.
    const float cx = frame.width / 2.0f, cy = frame.height / 2.0f;
    // One ring per pixel of distance out to the corners: at 1280x720 the half diagonal is 734.3,
    // which gives 735 rings, enough for the farthest pixel.
    const int bins = static_cast<int>(std::hypot(cx, cy)) + 1;
    std::vector<double> sum(bins), count(bins);
    float peak = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const auto bin = static_cast<size_t>(std::hypot(x + 0.5f - cx, y + 0.5f - cy));
            sum[bin] += frame.luma(x, y);
            count[bin] += 1;
            // The peak is the brightest single pixel of the whole frame, while the rings are
            // compared by their mean.
            peak = std::max(peak, frame.luma(x, y));
        }
    }
    // Starts at the first ring wholly outside the lamp and stops short of the nearer screen edge,
    // where rings would no longer be full circles. With a lamp of 72 px, a first dim ring at 108
    // gives (108 - 72) / 720 = 0.05.
    for (int b = static_cast<int>(lampRadius) + 1; b < static_cast<int>(std::min(cx, cy)); ++b) {
        if (sum[b] / count[b] < peak / 10) return (b - lampRadius) / frame.height;
    }
    // No ring fell below the threshold before the screen's edge, or the frame is all black, where
    // 0 < 0 never holds.
    return -1;
}

// In decibels; infinite when the two are the same.
double Psnr(const Image& a, const Image& b)
{
    // Both images must have the same size, as the loop runs over the bytes of `a` alone. If every
    // byte differs by 1, the mean square is 1 and the result about 48.1 dB.
    double squares = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) squares += std::pow(double(a.rgb[i]) - double(b.rgb[i]), 2.0);
    const double mse = squares / static_cast<double>(a.rgb.size());
    return mse == 0 ? HUGE_VAL : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Light the glow adds around a light: within its extent and 8 % of the screen height beyond.
float GlowRadius(const night::Light& light) { return light.reach() + 0.08f * kHeight; }

// Apart from the keys WithPath adds, settings not named here are left to the mod's defaults.
constexpr char kBloomOnly[] = "[Bloom]\nEnable=1\n";
constexpr char kEffectsOff[] = "[Bloom]\nEnable=0\n";

void SmallLights(int jobs)
{
    std::printf(
        "\n== the light bloom adds around each light, fast path / as designed (bloom alone, defaults)\n");
    std::printf("%-14s %10s %10s %10s %10s %10s %10s\n", "light", "tuning", "designed", "fast", "held-out",
        "designed", "fast");
    std::vector<std::vector<night::Light>> sets;
    std::vector<Run> runs;
    for (int set = 0; set < 2; ++set) {
        sets.push_back(night::LightSet(set, kWidth, kHeight));
        const std::string image = WriteNight("night-" + std::to_string(set), set, sets.back());
        // This order fixes the indices used below: 0 is bloom off, 1 as designed, 2 the fast path.
        // Both paths are compared with the same run without bloom, which takes the light's own
        // pixels out of the sum.
        for (const std::string& settings :
            {WithPath(kEffectsOff, false), WithPath(kBloomOnly, false), WithPath(kBloomOnly, true)})
            runs.push_back({settings, image, "", 3, {}, false});
    }
    ExecuteAll(runs, jobs);
    // Row i pairs the i-th light of both sets under the name from the first, so the sets must list
    // matching lights in the same order.
    for (size_t i = 0; i < sets[0].size(); ++i) {
        std::printf("%-14s", sets[0][i].name.c_str());
        for (int set = 0; set < 2; ++set) {
            const Run* r = &runs[static_cast<size_t>(set) * 3];
            // A failure blanks this set's columns only; the other set still prints.
            if (r[0].failed || r[1].failed || r[2].failed) {
                std::printf(" %10s %10s %10s", "failed", "", "");
                continue;
            }
            const night::Light& light = sets[set][i];
            const double designed = AddedLight(r[1].out, r[0].out, light.x, light.y, GlowRadius(light));
            const double fast = AddedLight(r[2].out, r[0].out, light.x, light.y, GlowRadius(light));
            std::printf(" %10.2f %10.1f %10.1f", fast / designed, designed, fast);
        }
        std::printf("\n");
    }
    std::printf(
        "designed, fast: the light added, in pixels of full white; tuning set and held-out set differ\n"
        "in places, colours, the neon's direction and the backdrop\n");
}

void Flicker(int jobs)
{
    std::printf("\n== flicker of a 2.5 px lamp's glow, moved %.2f px a frame over %d frames (bloom alone)\n",
        kFlickerStep, kFlickerFrames);
    std::printf("%-10s %-12s %12s %12s %14s %14s\n", "set", "path", "least", "most", "most/least-1",
        "(most-least)/mean");
    for (int set = 0; set < 2; ++set) {
        // The held-out lamp moves along another direction, from another place, in another colour.
        const float angle = set == 0 ? 0.0f : 0.5f;
        night::Light lamp{};
        // Takes the lamp's colour and size from the set; its place is replaced below. 2.5 is exact
        // in binary, so the comparison with == holds. The set must contain such a lamp, or `lamp`
        // stays zeroed.
        for (const night::Light& light : night::LightSet(set, kWidth, kHeight)) {
            if (light.kind == night::Light::Lamp && light.width == 2.5f) lamp = light;
        }
        lamp.x = set == 0 ? 0.5f * kWidth : 0.37f * kWidth;
        lamp.y = set == 0 ? 0.5f * kHeight : 0.41f * kHeight;
        std::vector<night::Light> frames;
        std::vector<Run> runs;
        for (int frame = 0; frame < kFlickerFrames; ++frame) {
            night::Light moved = lamp;
            // Counted from the start rather than added up frame by frame. The last held-out frame
            // is 2.75 px along its direction, about 2.41 px in x and 1.32 px in y.
            moved.x += kFlickerStep * frame * std::cos(angle);
            moved.y += kFlickerStep * frame * std::sin(angle);
            frames.push_back(moved);
            const std::string image =
                WriteNight("flicker-" + std::to_string(set) + "-" + std::to_string(frame), set, {moved});
            for (const bool bloom : {false, true}) {
                for (const bool fast : {false, true}) {
                    // Without bloom one run is enough as the baseline, which makes three runs a
                    // frame: off, as designed, fast.
                    if (!bloom && fast) continue;
                    runs.push_back(
                        {WithPath(bloom ? kBloomOnly : kEffectsOff, fast), image, "", 3, {}, false});
                }
            }
        }
        ExecuteAll(runs, jobs);
        for (const bool fast : {false, true}) {
            std::vector<double> energy;
            bool failed = false;
            for (int frame = 0; frame < kFlickerFrames; ++frame) {
                const Run* r = &runs[static_cast<size_t>(frame) * 3];
                // `fast` counts as 0 or 1, so this picks run 1 or 2 of the frame. One failed frame
                // drops the whole row, since least and most need all twelve; a failed baseline
                // drops both rows.
                failed = failed || r[0].failed || r[1 + fast].failed;
                if (!failed)
                    energy.push_back(AddedLight(
                        r[1 + fast].out, r[0].out, frames[frame].x, frames[frame].y, GlowRadius(lamp)));
            }
            const char* name = fast ? "fast path" : "as designed";
            if (failed) {
                std::printf("%-10s %-12s failed\n", set == 0 ? "tuning" : "held-out", name);
                continue;
            }
            const double least = *std::min_element(energy.begin(), energy.end());
            const double most = *std::max_element(energy.begin(), energy.end());
            double mean = 0;
            for (const double e : energy) mean += e / energy.size();
            // A glow that goes dark in some frames blinks: no ratio to its least.
            char ratio[32] = "inf (goes dark)", spread[32] = "no glow";
            // With least 2.0, most 2.5 and mean 2.2, the ratio reads 25.0 % and the spread 22.7 %.
            // The small threshold keeps both divisions away from zero.
            if (least > 1e-6) std::snprintf(ratio, sizeof ratio, "%.1f %%", 100.0 * (most / least - 1.0));
            if (most <= 1e-6) std::snprintf(ratio, sizeof ratio, "no glow");
            if (mean > 1e-6) std::snprintf(spread, sizeof spread, "%.1f %%", 100.0 * (most - least) / mean);
            std::printf("%-10s %-12s %12.2f %12.2f %14s %14s\n", set == 0 ? "tuning" : "held-out", name,
                least, most, ratio, spread);
        }
    }
    std::printf("least, most: the glow's light in a frame, in pixels of full white\n");
}

// A screenshot of the built-in scene with a depth of its own: a ground plane rising from 0.9 at
// the bottom to 1.0 at mid-height, and a near block in focus at 0.3.
void WriteScreenshot(const Run& scene, const std::string& image, const std::string& depth)
{
    // The scene must come from a run that succeeded, at kWidth x kHeight, so that the picture and
    // its depth match pixel for pixel.
    png::Write(image.c_str(), scene.out.width, scene.out.height, 3, scene.out.rgb.data());
    std::vector<uint8_t> levels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Three quarters of the way down, 0.9 + 0.2 * 0.25 gives 0.95; from mid-height up, the
            // sum is cut off at 1.0.
            float d = std::min(1.0f, 0.9f + 0.2f * (1.0f - static_cast<float>(y) / kHeight));
            if (x > 0.3f * kWidth && x < 0.5f * kWidth && y > 0.55f * kHeight && y < 0.9f * kHeight) d = 0.3f;
            // In 8 bits the ground spans only levels 230 to 255, and the block sits at 77.
            levels[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(std::lround(d * 255));
        }
    }
    png::Write(depth.c_str(), kWidth, kHeight, 1, levels.data());
}

void LookAgainstDesigned(int jobs)
{
    std::printf(
        "\n== PSNR of the fast path against the path as designed, dB (settings' defaults, 8 frames)\n");
    // Drawn first and on its own, because the runs below take its last frame as their screenshot.
    std::vector<Run> shot = {{WithPath(kEffectsOff, false), "", "", 30, {}, false}};
    ExecuteAll(shot, 1);
    const std::string image = (work / "screenshot.png").string(),
                      depth = (work / "screenshot-depth.png").string();
    // Without the screenshot half of the cases would have no input, so the section ends after its
    // heading.
    if (shot[0].failed) return;
    WriteScreenshot(shot[0], image, depth);

    const struct {
        const char* name;
        std::string settings;
    } cases[] = {
        {"FXAA", "[Fxaa]\nEnable=1\n"},
        {"depth of field", "[DOF]\nEnable=1\n"},
        {"bloom", "[Bloom]\nEnable=1\n"},
        {"colour correction", "[ColorCorrection]\nEnable=1\n"},
        {"vignette", "[Vignette]\nEnable=1\n"},
        {"emboss", "[Emboss]\nEnable=1\n"},
        {"trails", "[Misc]\nTrails=1\n"},
        {"every effect",
            "[Fxaa]\nEnable=1\n[DOF]\nEnable=1\n[Bloom]\nEnable=1\n[ColorCorrection]\nEnable=1\n"
            "[Vignette]\nEnable=1\n[Emboss]\nEnable=1\n[Misc]\nTrails=1\n"},
    };
    std::vector<Run> runs;
    // Each case adds four runs: the built-in scene as designed and fast, then the screenshot
    // likewise. The reading loop relies on that order: the fast run of bloom, case 2, on the
    // screenshot is 2 * 4 + 2 + 1 = 11.
    for (const auto& c : cases) {
        for (const bool screenshot : {false, true}) {
            for (const bool fast : {false, true}) {
                runs.push_back({WithPath(c.settings, fast), screenshot ? image : "", screenshot ? depth : "",
                    8, {}, false});
            }
        }
    }
    ExecuteAll(runs, jobs);
    std::printf("%-20s %14s %22s\n", "effect", "built-in scene", "screenshot with depth");
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::printf("%-20s", cases[i].name);
        for (int screenshot = 0; screenshot < 2; ++screenshot) {
            const Run* r = &runs[i * 4 + static_cast<size_t>(screenshot) * 2];
            if (r[0].failed || r[1].failed) {
                std::printf(" %14s", "failed");
            } else {
                const double psnr = Psnr(r[1].out, r[0].out);
                char text[32] = "identical";
                // Psnr gives HUGE_VAL for equal images, and the text then stays "identical".
                if (psnr != HUGE_VAL) std::snprintf(text, sizeof text, "%.1f", psnr);
                std::printf(screenshot ? " %22s" : " %14s", text);
            }
        }
        std::printf("\n");
    }
}

void BloomReach(int jobs)
{
    std::printf("\n== bloom's reach past a lamp's edge, screen heights (Debug=1: the glow layer alone)\n");
    const float lampRadius = 0.1f * kHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // A hard-edged disc of 72 px radius, tested at pixel centres, with no partly lit
            // pixels on its rim.
            const bool lit = std::hypot(x + 0.5f - kWidth / 2.0f, y + 0.5f - kHeight / 2.0f) < lampRadius;
            std::fill_n(&pixels[(static_cast<size_t>(y) * kWidth + x) * 3], 3, lit ? 255 : 0);
        }
    }
    const std::string image = (work / "lamp.png").string();
    png::Write(image.c_str(), kWidth, kHeight, 3, pixels.data());
    std::vector<Run> runs;
    for (int radius = 1; radius <= 20; ++radius) {
        for (const bool fast : {false, true}) {
            runs.push_back(
                {WithPath("[Bloom]\nEnable=1\nDebug=1\nPower=0\nBlurRadius=" + std::to_string(radius) + "\n",
                     fast),
                    image, "", 3, {}, false});
        }
    }
    ExecuteAll(runs, jobs);
    std::printf("%-8s %12s %12s %12s\n", "radius", "as designed", "fast path", "fast/des.");
    for (int radius = 1; radius <= 20; ++radius) {
        // Two runs a radius, as designed first: radius 1 is at 0 and 1, radius 20 at 38 and 39.
        const Run* r = &runs[static_cast<size_t>(radius - 1) * 2];
        if (r[0].failed || r[1].failed) {
            std::printf("%-8d failed\n", radius);
            continue;
        }
        // -1 in either column means that Reach found no ring dim enough, not a distance.
        const float designed = Reach(r[0].out, lampRadius), fast = Reach(r[1].out, lampRadius);
        std::printf("%-8d %12.4f %12.4f %12.3f\n", radius, designed, fast, fast / designed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int jobs = 4;
    std::string keep;
    // Options are read in pairs, so a last argument without a value is ignored, as is a pair with
    // an unknown name.
    for (int i = 1; i + 1 < argc; i += 2) {
        // atoi gives 0 for text that is not a number, which becomes one job.
        if (std::string(argv[i]) == "--jobs") jobs = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--keep") keep = argv[i + 1];
    }
    if (keep.empty()) {
        std::string pattern = (fs::temp_directory_path() / "lumenvista-small-lights-XXXXXX").string();
        // mkdtemp fills in the X's in place, so `pattern` holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) return 1;
        work = pattern;
    } else {
        work = keep;
        fs::create_directories(work);
    }
    std::printf(
        "the fast path against the path as designed, %dx%d, through %s\n", kWidth, kHeight, LV_PREVIEW);
    SmallLights(jobs);
    Flicker(jobs);
    LookAgainstDesigned(jobs);
    BloomReach(jobs);
    // Only the temporary folder is deleted; one named with --keep stays with all its files.
    if (keep.empty()) fs::remove_all(work);
    // Failed runs show up in the tables or on stderr and leave the exit status at 0.
    return 0;
}
