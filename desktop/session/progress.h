// A progress bar on the terminal, for runs longer than a moment: drawn only when standard output
// is a terminal, and only once the run has taken half a second.
#pragma once

#include <chrono>
#include <string>

class Progress {
public:
    Progress(std::string label, int total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(int done);
    // Clears the bar's line, so that what is printed next starts on a clean line.
    void Finish();

private:
    std::string label_;
    int total_;
    bool terminal_;
    bool shown_ = false;
    int drawnPermille_ = -1;
    std::chrono::steady_clock::time_point start_;
};
