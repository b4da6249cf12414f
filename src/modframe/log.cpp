#include "modframe/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

#include "modframe/aml.h"
#include "modframe/modinfo.h"

namespace {

FILE* logFile = nullptr;
// One lock serialises every writer, so lines of two threads never interleave and the set of
// texts logged once is never changed by two threads at once. Both are made at first use and never
// destroyed: the host's render thread may still log while the game process exits.
std::mutex& LogMutex()
{
    static auto* const mutex = new std::mutex();
    return *mutex;
}
std::unordered_set<std::string>& LoggedTexts()
{
    static auto* const texts = new std::unordered_set<std::string>();
    return *texts;
}

void WriteLine(const char* prefix, const char* format, va_list args)
{
    if (logFile == nullptr) return;
    fputs(prefix, logFile);
    vfprintf(logFile, format, args);
    fputc('\n', logFile);
    fflush(logFile);
}

void WriteLocked(const char* prefix, const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    WriteLine(prefix, format, args);
}

void WriteOnce(const char* prefix, const char* format, va_list args)
{
    char text[1024];
    va_list forKey;
    va_copy(forKey, args);
    vsnprintf(text, sizeof text, format, forKey);
    va_end(forKey);

    std::lock_guard<std::mutex> lock(LogMutex());
    // Recorded even with no file open, so a message met before the log exists is never written.
    if (!LoggedTexts().insert(text).second) return;
    // Formatted afresh: only the key is cut at 1023 characters, not the line.
    WriteLine(prefix, format, args);
}

} // namespace

void OpenLog(const char* fileName)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    if (logFile != nullptr) {
        fclose(logFile);
        logFile = nullptr;
    }
    const char* folder = aml != nullptr ? aml->GetLogFolder() : nullptr;
    if (folder == nullptr) return;

    char path[256];
    // A path that does not fit is treated as a file that cannot be opened: a cut path would
    // write somewhere else.
    const int length = snprintf(path, sizeof path, "%s%s", folder, fileName);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) return;

    logFile = fopen(path, "w");
    if (logFile != nullptr) fflush(logFile);
}

#define LV_DEFINE_WRITER(name, writer, prefix)                                                               \
    void name(const char* format, ...)                                                                       \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        writer(prefix, format, args);                                                                        \
        va_end(args);                                                                                        \
    }

LV_DEFINE_WRITER(Log, WriteLocked, "")
LV_DEFINE_WRITER(LogInfo, WriteLocked, "[INFO]: ")
LV_DEFINE_WRITER(LogError, WriteLocked, "[ERROR]: ")
LV_DEFINE_WRITER(LogInfoOnce, WriteOnce, "[INFO]: ")
LV_DEFINE_WRITER(LogErrorOnce, WriteOnce, "[ERROR]: ")
