#include "platform/pipewire/pipewire_output.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/output/banked_device.h"
#include "platform/output/render_gate.h"

namespace platform::pipewire {

namespace {

constexpr int kRate = 48000;
// The quantum asked of the graph: 512 frames, 10.7 ms, about 95 wake-ups a second; the stream
// is one quantum ahead of the sink. 256 frames doubled the wake-ups, and with them the data
// thread's CPU, whose cost is mostly the thread switch.
constexpr const char* kLatency = "512/48000";
constexpr std::uint32_t kStride = 2 * sizeof(float);
// How long the server may take to answer a step of the opening, in whole seconds of waiting.
constexpr int kAnswerSeconds = 5;

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// PipeWire's method macros cast in C's way, in GNU statement expressions; both stay in these
// three wrappers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wpedantic"
void addCoreListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
  pw_core_add_listener(core, hook, events, data);
}
void addRegistryListener(pw_registry* registry, spa_hook* hook, const pw_registry_events* events,
                         void* data) {
  pw_registry_add_listener(registry, hook, events, data);
}
int syncCore(pw_core* core) {
  return pw_core_sync(core, PW_ID_CORE, 0);
}
#pragma GCC diagnostic pop

std::string errorText(int res) {
  return std::strerror(res < 0 ? -res : res);
}

// The connection, its thread and the stream; every callback runs with `this` alive, as the
// destructor stops them all before the members go.
class PipeWireDevice final : public output::BankedDevice {
 public:
  explicit PipeWireDevice(Logger& log) : BankedDevice(kRate, log) {}

  ~PipeWireDevice() override {
    forgetStoppedCheck();
    // No render touches the bank's data once the gate is shut.
    gate_.close();
    if (loop_ != nullptr) {
      pw_thread_loop_lock(loop_);
      if (stream_ != nullptr) pw_stream_destroy(stream_);
      if (core_ != nullptr) pw_core_disconnect(core_);
      pw_thread_loop_unlock(loop_);
      pw_thread_loop_stop(loop_);
      // Ends the data thread too: no process callback runs after this.
      if (context_ != nullptr) pw_context_destroy(context_);
      pw_thread_loop_destroy(loop_);
    }
    stopRendering();
  }

  // Connects, checks for an audio output and starts the stream; false with the reason in *why.
  bool open(std::string* why) {
    initLibrary();
    loop_ = pw_thread_loop_new("tf-pipewire", nullptr);
    if (loop_ == nullptr) return fail(why, "cannot make a main loop: " + errorText(errno));
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (context_ == nullptr) return fail(why, "cannot make a context: " + errorText(errno));
    if (pw_thread_loop_start(loop_) != 0) return fail(why, "cannot start the main loop");
    pw_thread_loop_lock(loop_);
    const bool ok = connectLocked(why) && findOutputLocked(why) && startStreamLocked(why);
    pw_thread_loop_unlock(loop_);
    if (!ok) return false;
    startRendering([this] { return stopped(); });
    return true;
  }

 private:
  static bool fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
  }

  // Waits on the loop (its lock held) until done() holds, the connection broke, or the server
  // kept silent for kAnswerSeconds.
  template <typename Done>
  bool waitLocked(Done done) {
    for (int waited = 0; !done() && !lost_.load(std::memory_order_acquire); ++waited) {
      if (waited == kAnswerSeconds) return false;
      pw_thread_loop_timed_wait(loop_, 1);
    }
    return done();
  }

  bool connectLocked(std::string* why) {
    core_ = pw_context_connect(context_, nullptr, 0);
    if (core_ == nullptr) return fail(why, "no server: " + errorText(errno));
    static const pw_core_events kCoreEvents = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.done = [](void* data, std::uint32_t id, int seq) {
        auto* self = static_cast<PipeWireDevice*>(data);
        if (id == PW_ID_CORE && seq == self->syncSeq_) {
          self->synced_ = true;
          pw_thread_loop_signal(self->loop_, false);
        }
      };
      e.error = [](void* data, std::uint32_t id, int /*seq*/, int /*res*/, const char* /*msg*/) {
        auto* self = static_cast<PipeWireDevice*>(data);
        // An error on the core itself ends the connection (the server went away).
        if (id == PW_ID_CORE) self->markLost();
      };
      return e;
    }();
    addCoreListener(core_, &coreListener_, &kCoreEvents, this);
    return true;
  }

  // Lists the server's objects once and looks for an audio output among them.
  bool findOutputLocked(std::string* why) {
    pw_registry* registry = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (registry == nullptr) return fail(why, "no registry: " + errorText(errno));
    static const pw_registry_events kRegistryEvents = [] {
      pw_registry_events e{};
      e.version = PW_VERSION_REGISTRY_EVENTS;
      e.global = [](void* data, std::uint32_t /*id*/, std::uint32_t /*permissions*/,
                    const char* type, std::uint32_t /*version*/, const spa_dict* props) {
        auto* self = static_cast<PipeWireDevice*>(data);
        if (props == nullptr || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
        const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
        // A duplex device (one node for both directions) plays as a sink does.
        if (mediaClass != nullptr && (std::strcmp(mediaClass, "Audio/Sink") == 0 ||
                                      std::strcmp(mediaClass, "Audio/Duplex") == 0))
          self->hasOutput_ = true;
      };
      return e;
    }();
    spa_hook registryListener{};
    addRegistryListener(registry, &registryListener, &kRegistryEvents, this);
    // Every object the server holds now is announced before the answer to this sync.
    syncSeq_ = syncCore(core_);
    const bool answered = waitLocked([this] { return synced_; });
    spa_hook_remove(&registryListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    if (!answered) return fail(why, "the server does not answer");
    if (!hasOutput_) return fail(why, "the server has no audio output");
    return true;
  }

  bool startStreamLocked(std::string* why) {
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
        PW_KEY_APP_NAME, "Tonefield", PW_KEY_NODE_NAME, "Tonefield", PW_KEY_MEDIA_NAME, "Tonefield",
        PW_KEY_NODE_LATENCY, kLatency, nullptr);
    static const pw_stream_events kStreamEvents = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = [](void* data, pw_stream_state /*old*/, pw_stream_state state,
                           const char* /*error*/) {
        auto* self = static_cast<PipeWireDevice*>(data);
        if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
          self->connected_ = true;
        } else if (state == PW_STREAM_STATE_ERROR ||
                   (state == PW_STREAM_STATE_UNCONNECTED && self->connected_)) {
          self->markLost();
        }
        pw_thread_loop_signal(self->loop_, false);
      };
      e.process = [](void* data) { static_cast<PipeWireDevice*>(data)->process(); };
      return e;
    }();
    // Takes props even when it fails.
    stream_ = pw_stream_new(core_, "Tonefield", props);
    if (stream_ == nullptr) return fail(why, "cannot make a stream: " + errorText(errno));
    pw_stream_add_listener(stream_, &streamListener_, &kStreamEvents, this);

    std::array<std::uint8_t, 1024> buffer{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kRate;
    info.channels = 2;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    // The process callback runs on the data thread, which never waits for the window thread.
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    const int res = pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1);
    if (res < 0) return fail(why, "cannot connect the stream: " + errorText(res));
    if (!waitLocked([this] { return connected_; })) return fail(why, "the stream did not start");
    return true;
  }

  // Data thread: one buffer of the mix.
  void process() noexcept {
    pw_buffer* b = pw_stream_dequeue_buffer(stream_);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data == nullptr) {
      pw_stream_queue_buffer(stream_, b);
      return;
    }
    std::uint32_t frames = d.maxsize / kStride;
    if (b->requested != 0) frames = std::min(frames, static_cast<std::uint32_t>(b->requested));
    auto* out = static_cast<float*>(d.data);
    if (gate_.enter()) {
      mixer().render(out, frames);
      gate_.leave();
    } else {
      std::fill(out, out + 2 * frames, 0.0f);
    }
    d.chunk->offset = 0;
    d.chunk->stride = static_cast<std::int32_t>(kStride);
    d.chunk->size = frames * kStride;
    pw_stream_queue_buffer(stream_, b);
  }

  // Loop thread.
  void markLost() {
    // release: pairs with the acquire in stopped(); what the loop thread learnt of the
    // loss is all there is to publish, and the gate orders the rest.
    lost_.store(true, std::memory_order_release);
    pw_thread_loop_signal(loop_, false);
  }

  // Window thread, through the bank: true once the server went away and no render runs.
  bool stopped() {
    // acquire: pairs with markLost's release.
    if (!lost_.load(std::memory_order_acquire)) return false;
    gate_.close();
    return true;
  }

  output::RenderGate gate_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook coreListener_{};
  spa_hook streamListener_{};
  // Loop thread, or the window thread holding the loop's lock.
  int syncSeq_ = -1;
  bool synced_ = false;
  bool hasOutput_ = false;
  bool connected_ = false;
  // Set on the loop thread when the connection or the stream fails; read on the window thread.
  std::atomic<bool> lost_{false};
};

}  // namespace

std::unique_ptr<AudioDevice> openPipeWireDevice(Logger& log, std::string* why) {
  auto device = std::make_unique<PipeWireDevice>(log);
  if (!device->open(why)) return nullptr;
  return device;
}

}  // namespace platform::pipewire
