// The generated assets as the game will load them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kAssets = TAPETE_TEST_ASSETS;

struct Rect {
  int x, y, w, h;
};

struct Pixel {
  int r, g, b, a;
};

// Lets unique_ptr release the surface. Cairo returns a surface object even when loading fails, and
// that one may be destroyed in the same way.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// A sheet as the engine reads it: the PNG and the sprite rects of its JSON.
struct Sheet {
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> png;
  std::vector<Rect> sprites;
  int width = 0, height = 0;

  // Returns the colour with alpha divided out, since cairo stores 32-bit pixels premultiplied: a
  // stored red of 64 at alpha 128 gives 64 * 255 / 128 = 127. The coordinates are not checked, so
  // callers must stay inside the picture.
  Pixel at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(png.get());
    const int stride = cairo_image_surface_get_stride(png.get());
    std::uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    const int a = static_cast<int>(v >> 24);
    // A fully transparent pixel gives 0, which avoids dividing by a zero alpha.
    auto un = [a](std::uint32_t c) { return a == 0 ? 0 : static_cast<int>(c * 255 / a); };
    return {un((v >> 16) & 255), un((v >> 8) & 255), un(v & 255), a};
  }
  // Coordinates are relative to the sprite's corner. A bad sprite index throws, but x and y are
  // not held to the rect.
  Pixel at(int sprite, int x, int y) const {
    const Rect& r = sprites.at(static_cast<std::size_t>(sprite));
    return at(r.x + x, r.y + y);
  }

  // FNV-1a over the sprite's pixels.
  std::uint64_t hash(int sprite) const {
    const Rect& r = sprites.at(static_cast<std::size_t>(sprite));
    std::uint64_t h = 1469598103934665603ull;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const Pixel p = at(x, y);
        // Only colours go in, not positions, so the same picture at two places on the sheet hashes
        // alike. Unsigned overflow wraps and is part of the mixing.
        for (int c : {p.r, p.g, p.b, p.a}) h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
      }
    return h;
  }

  template <class Pred>
  int count(int sprite, Pred pred) const {
    const Rect& r = sprites.at(static_cast<std::size_t>(sprite));
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (pred(at(x, y))) ++n;
    return n;
  }
};

// Loads a sheet; an assertion failure (and an empty sheet) when a file is missing or bad.
Sheet loadSheet(const std::string& name) {
  // Failures are recorded without stopping the calling test, and the sheet may come back with no
  // sprites or only the first ones. Callers therefore assert the sprite count before they index.
  Sheet s;
  const auto png = kAssets / "sheets" / (name + ".png");
  const auto json = kAssets / "sheets" / (name + ".json");
  EXPECT_TRUE(std::filesystem::exists(png)) << png;
  EXPECT_TRUE(std::filesystem::exists(json)) << json;
  s.png.reset(cairo_image_surface_create_from_png(png.c_str()));
  if (cairo_surface_status(s.png.get()) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << png << ": " << cairo_status_to_string(cairo_surface_status(s.png.get()));
    return s;
  }
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(s.png.get());
  s.width = cairo_image_surface_get_width(s.png.get());
  s.height = cairo_image_surface_get_height(s.png.get());
  std::ifstream in(json);
  // With exceptions off, a missing or malformed file gives a discarded value, which is tested
  // next.
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
    ADD_FAILURE() << json << " is not {\"sprites\": [...]}";
    return s;
  }
  for (const auto& r : doc["sprites"]) {
    if (!r.is_array() || r.size() != 4) {
      ADD_FAILURE() << json << ": a sprite is not [x, y, w, h]";
      return s;
    }
    s.sprites.push_back({r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()});
  }
  return s;
}

// ---- Every sheet: present, the right number of sprites, each inside the PNG and not empty.

struct SheetCase {
  const char* name;
  int sprites;
};

class EverySheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(EverySheet, HasItsSpritesInsideThePictureAndNoneIsEmpty) {
  const SheetCase c = GetParam();
  const Sheet s = loadSheet(c.name);
  // Must stop the test on a mismatch, because the loop indexes the sprites by the expected count.
  ASSERT_EQ(static_cast<int>(s.sprites.size()), c.sprites);
  for (int i = 0; i < c.sprites; ++i) {
    const Rect& r = s.sprites[static_cast<std::size_t>(i)];
    ASSERT_GT(r.w, 0) << "sprite " << i;
    ASSERT_GT(r.h, 0) << "sprite " << i;
    // These bounds are asserted before the pixels are counted, since at() would read outside the
    // image memory for a rect that sticks out.
    ASSERT_GE(r.x, 0) << "sprite " << i;
    ASSERT_GE(r.y, 0) << "sprite " << i;
    ASSERT_LE(r.x + r.w, s.width) << "sprite " << i;
    ASSERT_LE(r.y + r.h, s.height) << "sprite " << i;
    const int visible = s.count(i, [](Pixel p) { return p.a > 0; });
    // More than a tenth of the area must be visible: a 100 x 150 sprite needs over 1500 such
    // pixels.
    EXPECT_GT(visible, r.w * r.h / 10) << c.name << " sprite " << i << " is nearly empty";
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, EverySheet,
                         ::testing::Values(SheetCase{"Baraja_espanhola_completa", 60},
                                           SheetCase{"card_back", 1}, SheetCase{"AvataresBlack", 144},
                                           SheetCase{"Anonimo", 1}, SheetCase{"Robot", 1},
                                           SheetCase{"quetion", 1}, SheetCase{"rectangle-red", 1},
                                           SheetCase{"rectangle-blue", 1}, SheetCase{"Copa", 1},
                                           SheetCase{"crying-emoji", 1}, SheetCase{"male", 1},
                                           SheetCase{"female", 1}, SheetCase{"Emoji", 16}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so
                           // "rectangle-red" becomes "rectangle_red".
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// ---- The card sheet's addressing: face = suit x 12 + figure number - 1.

constexpr int kFigureNumbers[] = {1, 3, 10, 11, 12};  // as, tres, sota, caballo, rey

// Suits start 12 slots apart, although only five figure numbers are used: the rey of suit 3 is 3 *
// 12 + 12 - 1 = 47.
int face(int suit, int number) { return suit * 12 + number - 1; }

// Which suit a frame colour belongs to, by hue: gold, red, blue, green.
int suitOfColour(Pixel p) {
  // Blue and green need the strictly largest channel. Red and gold both lead with red and are told
  // apart by green: (200, 80, 40) is red because 200 > 160, while (200, 150, 40) is gold. Greys
  // give -1.
  if (p.b > p.r && p.b > p.g) return 2;
  if (p.g > p.r && p.g > p.b) return 3;
  if (p.r > p.g * 2) return 1;
  if (p.r > p.g && p.g > p.b) return 0;
  return -1;
}

TEST(CardSheet, EachFaceIsFramedInItsSuitsColour) {
  const Sheet s = loadSheet("Baraja_espanhola_completa");
  ASSERT_EQ(s.sprites.size(), 60u);
  for (int suit = 0; suit < 4; ++suit) {
    for (int number : kFigureNumbers) {
      // The frame runs down the left side a few pixels in from the edge.
      const int i = face(suit, number);
      const Rect& r = s.sprites[static_cast<std::size_t>(i)];
      int votes[4] = {};
      for (int x = 6; x <= 12; ++x) {
        const Pixel p = s.at(i, x, r.h / 2);
        const int v = suitOfColour(p);
        // The limit of 200 keeps light card stock from voting; a cream of (250, 245, 230) would
        // otherwise pass as gold.
        if (p.a == 255 && v >= 0 && std::max({p.r, p.g, p.b}) < 200) ++votes[v];
      }
      // With no votes at all this picks index 0, which would pass for suit 0; the vote check below
      // rules that out.
      const int best = static_cast<int>(std::max_element(votes, votes + 4) - votes);
      EXPECT_EQ(best, suit) << "face " << i << " (figure " << number << ")";
      EXPECT_GT(votes[best], 0) << "face " << i << " has no coloured frame";
    }
  }
}

bool isSkin(Pixel p) {
  // Each channel may be at most 9 away from the reference, so red runs from 234 to 252.
  return p.a == 255 && std::abs(p.r - 243) < 10 && std::abs(p.g - 203) < 10 && std::abs(p.b - 165) < 10;
}

TEST(CardSheet, CourtCardsShowAFigureAndNumberCardsDoNot) {
  const Sheet s = loadSheet("Baraja_espanhola_completa");
  ASSERT_EQ(s.sprites.size(), 60u);
  for (int suit = 0; suit < 4; ++suit) {
    for (int number : kFigureNumbers) {
      const int skin = s.count(face(suit, number), isSkin);
      // Numbers 10 to 12 are the court cards. The others must not hold even one skin-coloured
      // pixel.
      if (number >= 10) EXPECT_GT(skin, 150) << "no figure on face " << face(suit, number);
      else EXPECT_EQ(skin, 0) << "a figure on face " << face(suit, number);
    }
  }
}

TEST(CardSheet, GameFacesTrumpSlotAndSongPicturesAreAllDifferent) {
  const Sheet s = loadSheet("Baraja_espanhola_completa");
  ASSERT_EQ(s.sprites.size(), 60u);
  // 49 is the trump slot and 50 to 53 are the song pictures; with the 20 faces that makes 25
  // pictures to compare.
  std::vector<int> slots = {49, 50, 51, 52, 53};
  for (int suit = 0; suit < 4; ++suit)
    for (int number : kFigureNumbers) slots.push_back(face(suit, number));
  std::set<std::uint64_t> seen;
  // insert() reports false when the hash is already in the set, which marks a repeated picture.
  for (int i : slots) EXPECT_TRUE(seen.insert(s.hash(i)).second) << "sprite " << i << " repeats another";
  const Sheet back = loadSheet("card_back");
  ASSERT_EQ(back.sprites.size(), 1u);
  EXPECT_EQ(back.sprites[0].w, s.sprites[0].w);
  EXPECT_EQ(back.sprites[0].h, s.sprites[0].h);
}

TEST(CardSheet, SongPicturesCarryTheirSuitsColour) {
  const Sheet s = loadSheet("Baraja_espanhola_completa");
  ASSERT_EQ(s.sprites.size(), 60u);
  // Each song picture holds the caballo and the rey of its suit, so their frames' colour shows.
  for (int suit = 0; suit < 4; ++suit) {
    int votes[4] = {};
    const Rect& r = s.sprites[static_cast<std::size_t>(50 + suit)];
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        const Pixel p = s.at(50 + suit, x, y);
        // The hue alone is not enough here, as the whole picture is scanned: (150, 100, 70) looks
        // gold, but its spread of 80 is under the limit and it gets no vote.
        const int v = suitOfColour(p);
        // Only strong frame-like colours: dark enough, clearly saturated.
        if (p.a == 255 && v >= 0 && std::max({p.r, p.g, p.b}) < 200 &&
            std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 90)
          ++votes[v];
      }
    // The suit's colour has to occur but need not win, unlike in the frame test, which samples
    // only the frame.
    EXPECT_GT(votes[suit], 0) << "song picture " << 50 + suit;
  }
}

TEST(AvatarSheet, AllAvatarsDiffer) {
  const Sheet s = loadSheet("AvataresBlack");
  ASSERT_EQ(s.sprites.size(), 144u);
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 144; ++i) EXPECT_TRUE(seen.insert(s.hash(i)).second) << "avatar " << i;
}

// ---- Sounds: 16-bit PCM mono WAV at 22050 or 44100 Hz.

struct Wav {
  int rate = 0;
  std::vector<double> samples;  // -1..1
};

// The top byte is widened to unsigned before the shift, since a value of 128 or more would not fit
// a signed int after moving 24 bits.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Walks the RIFF chunks, taking the rate from "fmt " and the samples from "data" and skipping the
// rest. Problems are recorded as test failures, and the result holds whatever was read up to then.
Wav loadWav(const std::filesystem::path& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << path << " is missing";
    return w;
  }
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    ADD_FAILURE() << path << " is not a RIFF WAVE file";
    return w;
  }
  bool fmtSeen = false;
  for (std::size_t pos = 12; pos + 8 <= b.size();) {
    const std::uint32_t size = le32(&b[pos + 4]);
    const unsigned char* body = &b[pos + 8];
    // Checked before the body is used, so a chunk claiming more bytes than the file has is never
    // read.
    if (pos + 8 + size > b.size()) {
      ADD_FAILURE() << path << ": truncated chunk";
      return w;
    }
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
      // Offsets in the "fmt " body: format tag at 0 (1 is PCM), channels at 2, sample rate at 4,
      // bits per sample at 14.
      EXPECT_EQ(le16(body), 1) << path << ": not PCM";
      EXPECT_EQ(le16(body + 2), 1) << path << ": not mono";
      EXPECT_EQ(le16(body + 14), 16) << path << ": not 16-bit";
      w.rate = static_cast<int>(le32(body + 4));
      EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << path << ": rate " << w.rate;
      fmtSeen = true;
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      EXPECT_TRUE(fmtSeen) << path << ": data before fmt";
      // An odd last byte is left out. Going through int16 restores the sign, so -32768 becomes -1
      // and 32767 just under 1.
      for (std::uint32_t i = 0; i + 1 < size; i += 2)
        w.samples.push_back(static_cast<std::int16_t>(le16(body + i)) / 32768.0);
    }
    // Chunks are padded to an even length: a 5-byte body moves on by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  EXPECT_TRUE(fmtSeen) << path;
  return w;
}

// A rate of 0, left by a file that could not be read, gives a length of 0 instead of a division by
// zero.
double seconds(const Wav& w) { return w.rate ? static_cast<double>(w.samples.size()) / w.rate : 0; }

double rms(const Wav& w) {
  double sum = 0;
  for (double s : w.samples) sum += s * s;
  return w.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(w.samples.size()));
}

double peak(const Wav& w) {
  double m = 0;
  for (double s : w.samples) m = std::max(m, std::abs(s));
  return m;
}

// Median pitch of the voiced 40 ms frames, by autocorrelation between 70 and 400 Hz.
double medianPitch(const Wav& w) {
  // A 25th of a second: 882 samples at 22050 Hz.
  const int frame = w.rate / 25;
  std::vector<double> pitches;
  // Two frames must remain because the shifted copy reads past the first one. The longest lag, 315
  // samples at 22050 Hz, stays within the second.
  for (std::size_t start = 0; start + static_cast<std::size_t>(frame) * 2 <= w.samples.size();
       start += static_cast<std::size_t>(frame)) {
    const double* x = &w.samples[start];
    double energy = 0;
    for (int i = 0; i < frame; ++i) energy += x[i] * x[i];
    // Skips quiet frames, those with a mean square under 0.003, or an RMS of about 0.055.
    if (energy / frame < 0.003) continue;
    int bestLag = 0;
    double best = 0;
    // A lag is one period in samples, so the highest pitch comes first: at 22050 Hz this runs from
    // 55 to 315.
    for (int lag = w.rate / 400; lag <= w.rate / 70; ++lag) {
      double c = 0, e = 0;
      for (int i = 0; i < frame; ++i) {
        c += x[i] * x[i + lag];
        e += x[i + lag] * x[i + lag];
      }
      // Dividing by both energies makes the score independent of loudness, with 1 for a perfect
      // repeat. The small term avoids a zero divisor when the shifted part is silent.
      const double r = c / std::sqrt(energy * e + 1e-12);
      // The strict comparison keeps the shorter lag on a tie, so a period is preferred to an
      // equally good multiple of it.
      if (r > best) best = r, bestLag = lag;
    }
    // A weak match counts as unvoiced and is dropped. Passing 0.6 also means that bestLag was set;
    // a lag of 110 at 22050 Hz gives about 200 Hz.
    if (best > 0.6) pitches.push_back(static_cast<double>(w.rate) / bestLag);
  }
  if (pitches.empty()) return 0;
  // Only the middle element needs its sorted place; with an even count this is the upper of the
  // two.
  std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
  return pitches[pitches.size() / 2];
}

const char* const kClips[] = {"paso", "solo", "varnela", "quintola", "las40",
                              "oros20", "copas20", "espadas20", "bastos20"};

TEST(Sounds, EveryAnnouncementIsSpokenInBothVoices) {
  for (const char* clip : kClips) {
    const Wav male = loadWav(kAssets / "sounds" / "voz0" / (std::string(clip) + ".wav"));
    const Wav female = loadWav(kAssets / "sounds" / "voz1" / (std::string(clip) + ".wav"));
    for (const Wav* w : {&male, &female}) {
      const char* voice = w == &male ? "voz0 " : "voz1 ";
      EXPECT_GT(seconds(*w), 0.25) << voice << clip;
      EXPECT_LT(seconds(*w), 3.0) << voice << clip;
      EXPECT_GT(rms(*w), 0.03) << voice << clip << " is nearly silent";
      EXPECT_GT(peak(*w), 0.5) << voice << clip << " is not normalised";
    }
    // Compares sample by sample, so it catches one recording copied into both folders.
    EXPECT_NE(male.samples, female.samples) << clip << ": both voices are the same recording";
  }
}

TEST(Sounds, FemaleVoiceIsHigherThanMaleVoice) {
  for (const char* clip : kClips) {
    const double male = medianPitch(loadWav(kAssets / "sounds" / "voz0" / (std::string(clip) + ".wav")));
    const double female = medianPitch(loadWav(kAssets / "sounds" / "voz1" / (std::string(clip) + ".wav")));
    // A median of 0 means no voiced frame was found, and the ratio below would then accept any
    // positive pitch for voz1.
    EXPECT_GT(male, 0) << clip;
    // The factor asks for a clear gap: a voz0 median of 120 Hz needs more than 156 Hz from voz1.
    EXPECT_GT(female, male * 1.3) << clip << ": voz0 " << male << " Hz, voz1 " << female << " Hz";
  }
}

TEST(Sounds, CardSoundIsShortAndAudible) {
  const Wav w = loadWav(kAssets / "sounds" / "carta.wav");
  EXPECT_GT(seconds(w), 0.05);
  EXPECT_LT(seconds(w), 0.4);
  EXPECT_GT(rms(w), 0.03);
}

TEST(Fonts, BothFacesAreTrueTypeFiles) {
  for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    std::ifstream in(kAssets / "fonts" / font, std::ios::binary);
    ASSERT_TRUE(in) << font;
    // Zeroed first, so a file shorter than four bytes fails the comparison instead of leaving
    // bytes unset.
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    EXPECT_EQ(le32(magic), 0x00000100u) << font;  // sfnt version 1.0, big-endian 00 01 00 00
  }
}

}  // namespace
