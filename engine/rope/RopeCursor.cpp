#include "engine/rope/RopeCursor.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/rope/Rope.h"

#include <algorithm>
#include <cmath>

namespace engine {

const content::FieldTable& RopeCursor::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<RopeCursor>({
      Field("rope", &RopeCursor::rope_),
      Property("cursorMu", &RopeCursor::cursorMu, &RopeCursor::SetCursorMu),
      Property("direction", &RopeCursor::direction, &RopeCursor::SetDirection),
  });
  return table;
}

Rope* RopeCursor::rope() const {
  if (Rope* r = rope_.get()) return r;
  return GetComponentInParent<Rope>(true);
}

void RopeCursor::SetRope(Rope* rope) {
  rope_ = rope;
  resolvedFor_ = nullptr;
}

void RopeCursor::SetCursorMu(float mu) {
  cursorMu_ = std::isfinite(mu) ? math::Clamp01(mu) : 0.f;
  resolvedFor_ = nullptr;
}

int RopeCursor::Resolve(Rope& rope) const {
  if (resolvedFor_ != &rope || topology_ != rope.topologyVersion() || particle_ < 0) {
    const int n = rope.particleCount();
    particle_ = static_cast<int>(std::lround(cursorMu_ * static_cast<float>(n - 1)));
    particle_ = std::clamp(particle_, 0, std::max(0, n - 1));
    resolvedFor_ = &rope;
    topology_ = rope.topologyVersion();
  }
  return particle_;
}

int RopeCursor::cursorParticle() const {
  Rope* r = rope();
  if (!r || !r->isValid()) return -1;
  return Resolve(*r);
}

void RopeCursor::ChangeLength(float newRestLength) {
  Rope* r = rope();
  if (!r) {
    if (!warnedNoRope_) log::warning("{}: RopeCursor: no rope to change (set its rope field)", gameObject().path());
    warnedNoRope_ = true;
    return;
  }
  if (!std::isfinite(newRestLength)) {
    log::warning("{}: RopeCursor: rest length {} refused: not a finite number", gameObject().path(), newRestLength);
    return;
  }
  if (!r->isValid()) return;  // the rope reported why when it was built
  int cursor = Resolve(*r);
  r->ChangeLengthAt(cursor, direction_, newRestLength);
  particle_ = cursor;
  topology_ = r->topologyVersion();
}

}  // namespace engine
