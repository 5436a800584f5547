// Sound files that the audio tests write for themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_test {

// A fresh folder under the system temp folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path(const std::string& name) const { return (root_ / name).string(); }

 private:
  std::filesystem::path root_;
};

// Writes frames of a sine (amplitude 0.5 of full scale) on the channels of
// toneChannels (bit k: channel k; the others silent) in the given libsndfile
// format. Returns false when libsndfile refuses.
bool writeSine(const std::string& path, int format, int channels, int rate, int frames,
               double hz = 1000, unsigned toneChannels = ~0u);

// How writeSineAs writes its sine.
struct Sine {
  unsigned toneChannels = ~0u;    // bit k: channel k carries the tone; the others are silent
  double amplitude = 0.5;         // of full scale
  std::uint32_t channelMask = 0;  // an extensible header's speaker mask; 0: libsndfile's own
  double hz = 1000;
};

// Writes frames of a sine as sine says; false when libsndfile refuses.
bool writeSineAs(const std::string& path, int format, int channels, int rate, int frames,
                 const Sine& sine);

// Rewrites the sample count of the file's fact chunk; false when it has none.
bool setFactFrames(const std::string& path, std::uint32_t frames);

// Rewrites the speaker mask of an extensible header; false when it has none.
bool setChannelMask(const std::string& path, std::uint32_t mask);

// Writes 16-bit PCM samples as they are (interleaved).
bool writePcm16(const std::string& path, int channels, int rate,
                const std::vector<std::int16_t>& samples);

// Returns a canonical 44-byte PCM WAV header claiming the given fields.
std::string wavHeader(int channels, int rate, int bits, std::uint32_t dataBytes);

void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace audio_test
