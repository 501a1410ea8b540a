#pragma once
// The trace of a run (--trace FILE): one JSON object per line, each with "ev". The app and the
// server write the same events; tests and tools read them, so members are only ever added.
// Cards are ["palo","figura"]; seats are the table's own (0-3). Safe from any thread.
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace tapete::platform {

class Trace {
public:
    using Card = std::array<std::string_view, 2>;  // palo, figura

    // Null, with a message in `error`, when the file cannot be written. An existing file is
    // replaced: one run, one trace.
    static std::unique_ptr<Trace> open(const std::filesystem::path& file, std::string* error = nullptr);

    // Writes the event as one line and flushes it, so a trace read after a crash is whole.
    // Invalid UTF-8 in a text (a peer's nick, say) is replaced, never thrown out of here.
    void write(const nlohmann::json& event);
    void write(const nlohmann::ordered_json& event);

    // --- the events, by name
    // `games` [rojo, azul] before the deal, `toWin` the games that win the match, `names` the
    // four seats' names as the table shows them.
    void deal(int mano, std::span<const Card> deck, int myposicion, std::array<int, 2> games, int toWin,
              std::span<const std::string> names);
    void bid(int seat, int bid);
    void contract(int contract, int declarer);
    void play(int seat, Card card);
    void song(int seat, std::string_view palo, int valor);
    void trick(int winner);
    void result(std::string_view winner, std::array<int, 2> points, std::array<int, 4> bazas,
                std::array<int, 2> games);
    void match(std::string_view winner, std::array<int, 2> games);
    void send(std::string_view name, const nlohmann::json& payload);
    void recv(std::string_view name, const nlohmann::json& payload);
    void screenOpen(std::string_view name);
    void screenClose(std::string_view name);
    void error(std::string_view text);

    const std::filesystem::path& file() const { return file_; }
    long linesWritten() const;

private:
    void writeLine(const std::string& line);
    Trace(std::filesystem::path file, std::ofstream out) : file_(std::move(file)), out_(std::move(out)) {}

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::ofstream out_;
    long lines_ = 0;
};

}  // namespace tapete::platform
