/*
 * Turns what happens in a run into JSON lines in one file. Each event method builds an object that
 * starts with "ev", adds its own members and passes it to `write`, which makes the text and hands
 * it to `writeLine`. The object and its text are made before the mutex is taken, so threads wait
 * for each other only while a line goes out. Lines stand in the order the threads got the lock.
 */
#include "platform/Trace.h"

namespace tapete::platform {

namespace {

// Members in the order written, "ev" first, so a person can read the file too.
using Line = nlohmann::ordered_json;

Line cardJson(Trace::Card c) { return Line::array({c[0], c[1]}); }

Line event(std::string_view ev) {
    Line j = Line::object();
    j["ev"] = ev;
    return j;
}

}  // namespace

std::unique_ptr<Trace> Trace::open(const std::filesystem::path& file, std::string* error) {
    // Binary mode keeps '\n' a single byte on every platform.
    std::ofstream out(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) {
        if (error) *error = "the trace file " + file.string() + " cannot be written";
        return nullptr;
    }
    // The constructor is private, so `std::make_unique` could not call it.
    return std::unique_ptr<Trace>(new Trace(file, std::move(out)));
}

// Indent -1 gives compact output, and a line break inside a text is escaped, so an event cannot
// spread over two lines. Plain `json` sorts its members by key, so "ev" may not come first here.
void Trace::write(const nlohmann::json& ev) { writeLine(ev.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)); }

void Trace::write(const nlohmann::ordered_json& ev) {
    writeLine(ev.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void Trace::writeLine(const std::string& line) {
    // One lock covers the text, the flush and the count, so lines do not mix and `linesWritten`
    // does not see a line half done.
    std::lock_guard lock(mutex_);
    out_ << line << '\n';
    out_.flush();
    ++lines_;
}

long Trace::linesWritten() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void Trace::deal(int mano, std::span<const Card> deck, int myposicion, std::array<int, 2> games, int toWin,
                 std::span<const std::string> names) {
    auto j = event("deal");
    j["mano"] = mano;
    Line cards = Line::array();
    for (const Card& c : deck) cards.push_back(cardJson(c));
    j["deck"] = std::move(cards);
    j["myposicion"] = myposicion;
    j["games"] = games;
    j["toWin"] = toWin;
    // Set to an array before the loop: with no names the member is [] and not null.
    j["names"] = Line::array();
    for (const std::string& n : names) j["names"].push_back(n);
    write(j);
}

void Trace::bid(int seat, int b) {
    auto j = event("bid");
    j["seat"] = seat;
    j["bid"] = b;
    write(j);
}

void Trace::contract(int c, int declarer) {
    auto j = event("contract");
    j["contract"] = c;
    j["declarer"] = declarer;
    write(j);
}

void Trace::play(int seat, Card card) {
    auto j = event("play");
    j["seat"] = seat;
    j["card"] = cardJson(card);
    write(j);
}

void Trace::song(int seat, std::string_view palo, int valor) {
    auto j = event("song");
    j["seat"] = seat;
    j["palo"] = palo;
    j["valor"] = valor;
    write(j);
}

void Trace::trick(int winner) {
    auto j = event("trick");
    j["winner"] = winner;
    write(j);
}

void Trace::result(std::string_view winner, std::array<int, 2> points, std::array<int, 4> bazas,
                   std::array<int, 2> games) {
    auto j = event("result");
    j["winner"] = winner;
    j["points"] = points;
    j["bazas"] = bazas;
    j["games"] = games;
    write(j);
}

void Trace::match(std::string_view winner, std::array<int, 2> games) {
    auto j = event("match");
    j["winner"] = winner;
    j["games"] = games;
    write(j);
}

void Trace::send(std::string_view name, const nlohmann::json& payload) {
    auto j = event("send");
    j["name"] = name;
    // Nested as JSON, not as quoted text; its members keep the sorted order they have in
    // `payload`.
    j["payload"] = payload;
    write(j);
}

void Trace::recv(std::string_view name, const nlohmann::json& payload) {
    auto j = event("recv");
    j["name"] = name;
    j["payload"] = payload;
    write(j);
}

// Shares "ev":"screen" with `screenClose`; a reader tells them apart by the member "open" or
// "close".
void Trace::screenOpen(std::string_view name) {
    auto j = event("screen");
    j["open"] = name;
    write(j);
}

void Trace::screenClose(std::string_view name) {
    auto j = event("screen");
    j["close"] = name;
    write(j);
}

void Trace::error(std::string_view text) {
    auto j = event("error");
    j["text"] = text;
    write(j);
}

}  // namespace tapete::platform
