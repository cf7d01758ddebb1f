#include "engine/web/WebAudio.h"

#include "engine/core/Log.h"

#include <emscripten.h>

namespace engine::web {

namespace {

// A script processor pulls from a ring of stereo frames that Write fills; the ring holds half a
// second, and a push while the context is not running is dropped. Module.heliAudioState mirrors
// the context's state for the page test; Module.heliAudioFrames counts the frames played.
EM_JS(int, heli_audio_open, (int rate), {
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  var ctx;
  try { ctx = new AC({sampleRate: rate}); } catch (e) { try { ctx = new AC(); } catch (e2) { return 0; } }
  var size = rate;  // frames: half a second of stereo in 2 × rate floats
  var ring = new Float32Array(2 * size);
  var a = {ctx: ctx, ring: ring, size: size, read: 0, write: 0, fill: 0, step: ctx.sampleRate / rate, frac: 0};
  Module['heliAudio'] = a;
  Module['heliAudioState'] = ctx.state;
  Module['heliAudioFrames'] = 0;
  var node = ctx.createScriptProcessor(1024, 0, 2);
  node.onaudioprocess = function (e) {
    var l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
    for (var i = 0; i < l.length; i++) {
      if (a.fill > 0) {
        l[i] = ring[2 * a.read]; r[i] = ring[2 * a.read + 1];
        // A context at another rate than the mix steps through the ring at the ratio of the two.
        a.frac += 1 / a.step;
        while (a.frac >= 1 && a.fill > 0) { a.frac -= 1; a.read = (a.read + 1) % size; a.fill--; }
      } else { l[i] = 0; r[i] = 0; }
    }
    Module['heliAudioFrames'] += l.length;
  };
  node.connect(ctx.destination);
  ctx.onstatechange = function () { Module['heliAudioState'] = ctx.state; };
  var resume = function () {
    if (ctx.state === 'running') return;
    ctx.resume().then(function () { Module['heliAudioState'] = ctx.state; },
                      function (err) { console.warn('[warning] web: sound did not start: ' + err); });
  };
  ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resume, {capture: true, passive: true});
  });
  return 1;
});

EM_JS(void, heli_audio_push, (const float* data, int frames, int lead), {
  var a = Module['heliAudio'];
  if (!a || a.ctx.state !== 'running') return;
  var ring = a.ring, size = a.size;
  if (a.fill === 0) {  // a short lead of silence covers the frames' unevenness
    for (var k = 0; k < lead && a.fill < size; k++) {
      ring[2 * a.write] = 0; ring[2 * a.write + 1] = 0;
      a.write = (a.write + 1) % size; a.fill++;
    }
  }
  var src = HEAPF32.subarray(data >> 2, (data >> 2) + 2 * frames);
  for (var i = 0; i < frames; i++) {
    if (a.fill >= size) { a.read = (a.read + 1) % size; a.fill--; }  // full: the oldest frame goes
    ring[2 * a.write] = src[2 * i]; ring[2 * a.write + 1] = src[2 * i + 1];
    a.write = (a.write + 1) % size; a.fill++;
  }
});

EM_JS(void, heli_audio_close, (), {
  var a = Module['heliAudio'];
  if (a) { a.ctx.close(); Module['heliAudio'] = null; }
});

class WebAudioSink final : public audio::AudioSink {
 public:
  ~WebAudioSink() override { heli_audio_close(); }
  void Write(std::span<const float> stereo) override {
    heli_audio_push(stereo.data(), static_cast<int>(stereo.size() / 2), audio::kSampleRate / 20);
  }
};

}  // namespace

std::unique_ptr<audio::AudioSink> OpenWebAudio() {
  if (!heli_audio_open(audio::kSampleRate)) {
    log::warning("web: the browser has no Web Audio: the game plays silent");
    return nullptr;
  }
  log::info("web: sound starts with the first touch of the page");
  return std::make_unique<WebAudioSink>();
}

}  // namespace engine::web
