#pragma once
// Plain-text diagnostic log: one line per call, stderr by default. Warnings and errors always go
// out; the lines of normal play (who sat where, the app going to the background) only with
// --verbose. Safe to call from any thread (the Socket.IO I/O thread logs too).
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tapete::platform {

void logLine(std::string_view line);
// A line of normal play: logged only while verbose is on (or a LogCapture collects).
void logDetail(std::string_view line);
void setVerbose(bool on);

// Where lines go; an empty sink means stderr. Returns the sink it replaced.
using LogSink = std::function<void(std::string_view)>;
LogSink setLogSink(LogSink sink);

// Collects every line logged while it lives (tests), the detailed ones included, then puts the
// previous sink back.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when some line contains `part`.
    bool contains(std::string_view part) const;
    // Every line joined with '\n' (to search for text that must never be logged).
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace tapete::platform
