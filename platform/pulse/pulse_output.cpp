#include "platform/pulse/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/output/banked_device.h"
#include "platform/pulse/stream_settings.h"

namespace platform::pulse {

namespace {

std::string milliseconds(std::uint32_t bytes) {
  return std::to_string(bytes / kFrameBytes * 1000 / kRate) + " ms";
}

// The connection, its main loop thread and the stream; every callback runs on that thread with
// the loop's lock held, and the destructor stops the thread before the members go.
class PulseDevice final : public output::BankedDevice {
 public:
  explicit PulseDevice(Logger& log) : BankedDevice(kRate, log) {}

  ~PulseDevice() override {
    forgetStoppedCheck();
    if (loop_ != nullptr) {
      pa_threaded_mainloop_lock(loop_);
      // Held while no callback runs: none renders after this.
      silenced_ = true;
      if (stream_ != nullptr) {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
      }
      if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
      }
      pa_threaded_mainloop_unlock(loop_);
      pa_threaded_mainloop_stop(loop_);
      pa_threaded_mainloop_free(loop_);
    }
    // The loop thread has ended: what it counted is this thread's to read. A stream that never
    // started has nothing to report.
    stopRendering(firstTargetBytes_ == 0
                      ? std::string()
                      : "audio output underflows: " + std::to_string(underflows_) + ", buffer " +
                            milliseconds(firstTargetBytes_) + " at the start, " +
                            milliseconds(targetBytes_) + " at the end");
  }

  // Connects and starts the stream; false with the reason in *why.
  bool open(std::string* why) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return fail(why, "cannot make a main loop");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tonefield");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tonefield");
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Tonefield", props);
    pa_proplist_free(props);
    if (context_ == nullptr) return fail(why, "cannot make a context");
    pa_context_set_state_callback(context_, &PulseDevice::onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return fail(why, "no server: " + std::string(pa_strerror(pa_context_errno(context_))));
    if (pa_threaded_mainloop_start(loop_) < 0) return fail(why, "cannot start the main loop");
    pa_threaded_mainloop_lock(loop_);
    const bool ok = connectLocked(why) && startStreamLocked(why);
    pa_threaded_mainloop_unlock(loop_);
    if (!ok) return false;
    startRendering([this] { return stopped(); });
    return true;
  }

 private:
  static bool fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
  }

  std::string contextError() const { return pa_strerror(pa_context_errno(context_)); }

  bool connectLocked(std::string* why) {
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) return fail(why, "no server: " + contextError());
      pa_threaded_mainloop_wait(loop_);
    }
  }

  bool startStreamLocked(std::string* why) {
    const pa_sample_spec sample = sampleSpec();
    pa_channel_map map{};
    pa_channel_map_init_stereo(&map);
    stream_ = pa_stream_new(context_, "Tonefield", &sample, &map);
    if (stream_ == nullptr) return fail(why, "cannot make a stream: " + contextError());
    pa_stream_set_state_callback(stream_, &PulseDevice::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseDevice::onWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseDevice::onUnderflow, this);
    const pa_buffer_attr attr = attributesFor(askedFrames_);
    // Requests come early enough for the target without shortening the sink's own buffer.
    if (pa_stream_connect_playback(stream_, nullptr, &attr, kStreamFlags, nullptr, nullptr) < 0)
      return fail(why, "cannot connect the stream: " + contextError());
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) {
        noteGrantedTarget();
        firstTargetBytes_ = targetBytes_;
        return true;
      }
      if (!PA_STREAM_IS_GOOD(state)) return fail(why, "no output: " + contextError());
      pa_threaded_mainloop_wait(loop_);
    }
  }

  // Loop thread, as every callback below.
  static void onContextState(pa_context* context, void* user) {
    auto* self = static_cast<PulseDevice*>(user);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->markLost();
    pa_threaded_mainloop_signal(self->loop_, 0);
  }
  static void onStreamState(pa_stream* stream, void* user) {
    auto* self = static_cast<PulseDevice*>(user);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->markLost();
    pa_threaded_mainloop_signal(self->loop_, 0);
  }
  // Fills what the server asks for with the mix.
  static void onWrite(pa_stream* stream, std::size_t bytes, void* user) {
    auto* self = static_cast<PulseDevice*>(user);
    while (bytes >= kFrameBytes) {
      void* data = nullptr;
      std::size_t n = bytes;
      if (pa_stream_begin_write(stream, &data, &n) < 0 || data == nullptr) return;
      const std::size_t frames = std::min(n, bytes) / kFrameBytes;
      if (frames == 0) {
        pa_stream_cancel_write(stream);
        return;
      }
      auto* out = static_cast<float*>(data);
      if (self->silenced_)
        std::fill(out, out + 2 * frames, 0.0f);
      else
        self->mixer().render(out, frames);
      pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
      bytes -= frames * kFrameBytes;
    }
  }

  static void onUnderflow(pa_stream* stream, void* user) {
    auto* self = static_cast<PulseDevice*>(user);
    ++self->underflows_;
    if (self->askedFrames_ >= kLongestTargetFrames) return;
    self->askedFrames_ = std::min(2 * self->askedFrames_, kLongestTargetFrames);
    const pa_buffer_attr attr = attributesFor(self->askedFrames_);
    pa_operation* op = pa_stream_set_buffer_attr(stream, &attr, &PulseDevice::onTargetSet, self);
    if (op != nullptr) pa_operation_unref(op);
  }
  static void onTargetSet(pa_stream* /*stream*/, int success, void* user) {
    if (success != 0) static_cast<PulseDevice*>(user)->noteGrantedTarget();
  }
  // What the server made of the target asked for, which it may round up.
  void noteGrantedTarget() {
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) {
      targetBytes_ = granted->tlength;
    }
  }

  void markLost() {
    // release: pairs with the acquire in stopped(); the loop's lock orders the rest.
    lost_.store(true, std::memory_order_release);
  }

  // Window thread, through the bank: true once the connection broke and no render runs.
  bool stopped() {
    // acquire: pairs with markLost's release.
    if (!lost_.load(std::memory_order_acquire)) return false;
    // Taking the lock waits out a write callback in progress; with silenced_ set under it, a
    // later one (there should be none on a broken connection) renders nothing.
    pa_threaded_mainloop_lock(loop_);
    silenced_ = true;
    pa_threaded_mainloop_unlock(loop_);
    return true;
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  // Guarded by the loop's lock.
  bool silenced_ = false;
  std::uint32_t askedFrames_ = kTargetFrames;
  std::uint32_t firstTargetBytes_ = 0, targetBytes_ = 0;
  long underflows_ = 0;
  // Set on the loop thread when the connection or the stream fails; read on the window thread.
  std::atomic<bool> lost_{false};
};

}  // namespace

std::unique_ptr<AudioDevice> openPulseDevice(Logger& log, std::string* why) {
  auto device = std::make_unique<PulseDevice>(log);
  if (!device->open(why)) return nullptr;
  return device;
}

}  // namespace platform::pulse
