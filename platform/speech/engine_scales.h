// Converts voxlet's volume and rate scales to each engine's own, and bounds
// how long a text may take to speak.
#pragma once

#include <chrono>
#include <cstddef>

namespace platform::speech {

// Volume 0..100 (100 normal) to eSpeak NG's 0..200 (100 normal): unchanged.
int espeakVolume(int volume);
// Rate -10..10, every 10 steps a factor of 3, to words per minute around 175;
// clamped to eSpeak NG's range.
int espeakWordsPerMinute(int rate);
// Volume 0..100 to Speech Dispatcher's -100..100; clamped to that range.
int dispatcherVolume(int volume);
// Rate -10..10 to Speech Dispatcher's -100..100; clamped to that range.
int dispatcherRate(int rate);

// Gives up on speech that has not ended 5 s plus 0.2 s per byte of its UTF-8
// text after it began.
std::chrono::milliseconds speakTimeLimit(std::size_t textBytes);

}  // namespace platform::speech
