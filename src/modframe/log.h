// The mod's one text log: a file in the loader's log folder, recreated at every start, each line
// flushed at once. Every writer may be called from the game and the render thread.
#pragma once

#define LV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

void OpenLog(const char* fileName);

void Log(const char* format, ...) LV_PRINTF(1, 2);
void LogInfo(const char* format, ...) LV_PRINTF(1, 2);
void LogError(const char* format, ...) LV_PRINTF(1, 2);
// Write a message only the first time its formatted text (cut to 1023 characters) occurs.
void LogInfoOnce(const char* format, ...) LV_PRINTF(1, 2);
void LogErrorOnce(const char* format, ...) LV_PRINTF(1, 2);

inline constexpr const char kLogFileName[] = "morvek.Lumenvista.log";

namespace logtext {
inline constexpr char kInfoPrefix[] = "[INFO]: ";
inline constexpr char kErrorPrefix[] = "[ERROR]: ";
} // namespace logtext
