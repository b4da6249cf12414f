/*
 * Draws a progress bar on one terminal line, redrawn by Update and erased by Finish, which the
 * destructor also calls.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace {

constexpr int kBarWidth = 30;
constexpr auto kDelay = std::chrono::milliseconds(500);

} // namespace

Progress::Progress(std::string label, int total)
    : label_(std::move(label))
    , total_(total > 0 ? total : 1)
    , terminal_(isatty(STDOUT_FILENO) != 0)
    , start_(std::chrono::steady_clock::now())
{
}

Progress::~Progress() { Finish(); }

void Progress::Update(int done)
{
    if (!terminal_) return;
    // Runs shorter than half a second show no bar.
    if (!shown_ && std::chrono::steady_clock::now() - start_ < kDelay) return;
    // 45 of 90 frames gives 500, so 15 of 30 marks; an unchanged value is not redrawn.
    const int permille = static_cast<int>(1000LL * done / total_);
    if (permille == drawnPermille_) return;
    shown_ = true;
    drawnPermille_ = permille;
    const int filled = kBarWidth * permille / 1000;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    printf("\r%s [%s] %d/%d frames", label_.c_str(), bar.c_str(), done, total_);
    fflush(stdout);
}

void Progress::Finish()
{
    if (!shown_) return;
    printf("\r\033[K");
    fflush(stdout);
    shown_ = false;
}
