// A PulseAudio client that plays silence on a stream with the output's own
// format and buffer settings, and does nothing else: what waking for those
// requests costs by itself, the floor under any output at that latency.
//   pulse_silence [TARGET-FRAMES REQUEST-FRAMES]     (runs until killed)
// The frames, at 48 kHz, ask for another target and request size than the output's.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/pulse/stream_settings.h"

namespace {

namespace settings = platform::pulse;

pa_threaded_mainloop* loop = nullptr;

void signalLoop(pa_context* /*context*/, void* /*user*/) {
  pa_threaded_mainloop_signal(loop, 0);
}
void signalLoop(pa_stream* /*stream*/, void* /*user*/) {
  pa_threaded_mainloop_signal(loop, 0);
}

void writeSilence(pa_stream* stream, std::size_t bytes, void* /*user*/) {
  void* data = nullptr;
  if (pa_stream_begin_write(stream, &data, &bytes) < 0 || data == nullptr) return;
  std::memset(data, 0, bytes);
  pa_stream_write(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
}

int fail(const char* what) {
  std::fprintf(stderr, "pulse_silence: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  pa_buffer_attr attr = settings::attributesFor(settings::kTargetFrames);
  if (argc == 3) {
    attr.tlength = static_cast<std::uint32_t>(std::atoi(argv[1])) * settings::kFrameBytes;
    attr.minreq = static_cast<std::uint32_t>(std::atoi(argv[2])) * settings::kFrameBytes;
  } else if (argc != 1) {
    return fail("usage: pulse_silence [TARGET-FRAMES REQUEST-FRAMES]");
  }
  loop = pa_threaded_mainloop_new();
  pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "pulse_silence");
  pa_context_set_state_callback(context, &signalLoop, nullptr);
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return fail("no server");
  pa_threaded_mainloop_start(loop);
  pa_threaded_mainloop_lock(loop);
  while (pa_context_get_state(context) != PA_CONTEXT_READY) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return fail("no server");
    pa_threaded_mainloop_wait(loop);
  }
  const pa_sample_spec sample = settings::sampleSpec();
  pa_stream* stream = pa_stream_new(context, "pulse_silence", &sample, nullptr);
  pa_stream_set_state_callback(stream, &signalLoop, nullptr);
  pa_stream_set_write_callback(stream, &writeSilence, nullptr);
  if (pa_stream_connect_playback(stream, nullptr, &attr, settings::kStreamFlags, nullptr, nullptr) <
      0)
    return fail("cannot connect the stream");
  while (pa_stream_get_state(stream) != PA_STREAM_READY) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) return fail("no output");
    pa_threaded_mainloop_wait(loop);
  }
  pa_threaded_mainloop_unlock(loop);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
