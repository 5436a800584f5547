/*
 * Builds WAV files on disk for the tests, either through libsndfile or byte by byte. Sines are
 * synthesised as doubles and libsndfile converts them to the requested format. Header fields are
 * patched afterwards, by walking the RIFF chunks of the closed file and overwriting four bytes in
 * place. Handmade headers and chunk patches share the same little-endian writers.
 */
#include "tests/audio/wav_fixtures.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace audio_test {

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so it needs this writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "tf-audio-XXXXXX").string();
  root_ = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Gives the owner full access back first, since a folder left without it could not be emptied.
  // The error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(root_, ec);
}

bool writeSine(const std::string& path, int format, int channels, int rate, int frames, double hz,
               unsigned toneChannels) {
  return writeSineAs(path, format, channels, rate, frames, Sine{toneChannels, 0.5, {}, hz});
}

bool writeSineAs(const std::string& path, int format, int channels, int rate, int frames,
                 const Sine& sine) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  // Starts at zero, which is what leaves the channels without a tone silent.
  std::vector<double> buf(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      if (c >= 32 || (sine.toneChannels >> c) & 1u)
        buf[static_cast<std::size_t>(i * channels + c)] =
            sine.amplitude * std::sin(2 * std::numbers::pi * sine.hz * i / rate);
  const bool ok = sf_writef_double(f, buf.data(), frames) == frames;
  sf_close(f);
  // The mask is patched only after sf_close, because the patch reopens the file by its path.
  return ok && (!sine.channelMask || setChannelMask(path, sine.channelMask));
}

bool writePcm16(const std::string& path, int channels, int rate,
                const std::vector<std::int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const auto count = static_cast<sf_count_t>(samples.size());
  // Counts single samples across the channels, not frames as in writeSineAs.
  const bool ok = sf_write_short(f, samples.data(), count) == count;
  sf_close(f);
  return ok;
}

namespace {
void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}
}  // namespace

std::string wavHeader(int channels, int rate, int bits, std::uint32_t dataBytes) {
  const auto ch = static_cast<std::uint32_t>(channels);
  const auto r = static_cast<std::uint32_t>(rate);
  const auto align = ch * static_cast<std::uint32_t>(bits) / 8;
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
  put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, ch);
  put32(s, r);
  put32(s, r * align);
  put16(s, align);
  put16(s, static_cast<std::uint32_t>(bits));
  s += "data";
  put32(s, dataBytes);
  return s;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

// Overwrites four bytes at offset into the first chunk named id; false when there is none.
bool rewriteChunk(const std::string& path, const char* id, std::size_t offset,
                  std::uint32_t value) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (std::size_t at = 12; at + 12 <= bytes.size();) {
    const auto byte = [&](std::size_t k) {
      // Through unsigned char, so that a byte of 0x80 or more is not sign-extended into the size.
      return std::uint32_t{static_cast<unsigned char>(bytes[k])};
    };
    const std::uint32_t size =
        byte(at + 4) | byte(at + 5) << 8 | byte(at + 6) << 16 | byte(at + 7) << 24;
    if (bytes.compare(at, 4, id) == 0) {
      if (offset + 4 > size) return false;
      std::string text;
      put32(text, value);
      // Switching an fstream from reading to writing needs a seek in between.
      file.seekp(static_cast<std::streamoff>(at + 8 + offset));
      file.write(text.data(), 4);
      return static_cast<bool>(file);
    }
    // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

bool setFactFrames(const std::string& path, std::uint32_t frames) {
  return rewriteChunk(path, "fact", 0, frames);
}

bool setChannelMask(const std::string& path, std::uint32_t mask) {
  // WAVEFORMATEXTENSIBLE: the 16 bytes of the plain header, cbSize, the valid bits, the mask.
  return rewriteChunk(path, "fmt ", 20, mask);
}

}  // namespace audio_test
