/*
 * Passes each line to one process-wide sink, or to stderr when none is set, under a single mutex.
 * LogCapture swaps in a sink that stores lines and restores the old one at its end, so nested
 * captures must end in reverse order.
 */
#include "Log.h"

#include <atomic>
#include <cstdio>

namespace tapete::platform {
namespace {
std::mutex& sinkMutex() {
    // Built on first use, so logging works even while other globals are still being constructed.
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
std::atomic<bool> verbose{false};
std::atomic<int> captures{0};
}  // namespace

void setVerbose(bool on) { verbose.store(on); }

void logDetail(std::string_view line) {
    if (verbose.load() || captures.load() > 0) logLine(line);
}

void logLine(std::string_view line) {
    // Held while the sink runs: a sink that logs would deadlock, and once setLogSink returns no
    // call into the old sink is still running.
    std::lock_guard lock(sinkMutex());
    if (auto& sink = currentSink()) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    // Counted before the sink is swapped in, so logDetail lets lines through from the capture's
    // first moment.
    ++captures;
    previous_ = setLogSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
    --captures;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string LogCapture::text() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& l : lines_) {
        all += l;
        all += '\n';
    }
    return all;
}

}  // namespace tapete::platform
