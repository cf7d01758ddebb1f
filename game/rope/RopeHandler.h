#pragma once
// Owns one rope's length (on the rope's object; its rope, cursor and head are found among its
// children). Three alternative routines, at most one running:
//   lengthen (StartLen, while the head is dragged): pays rope out while the rope is stretched above
//     ElongationSrain, reels it in while it sags below ShorteningSrain, holds in between;
//   reset (StartReset, dropped away from a connector): the head hangs under physics while the rope
//     reels in at ResetRopeSpeed until almost nothing is left (rest ≤ MinRopeLength or current
//     length ≤ 0.4); then the head is sent home (RopeHead::ResetPosition) and State is Wait;
//   tighten (StartShort, dropped on a connector): reels in at ResetRopeSpeed until the strain
//     (current ÷ rest length) is at least 1.3, then holds; with _tightenToConnector, reels in or
//     out at ResetRopeSpeed to the hook-to-connector distance ÷ 1.3, then holds.
// The routines keep the state of a change and do what happens at its start and end; the reeling
// runs in the fixed steps, each step's change rest length ± rate × the step through the rope's
// cursor, looking at the strain the last rope step left and stopping where its goal lies (the edge
// of the hold band, the shortest rope), so a rope's length follows the same course at any frame
// rate. Thresholds other than 0.03, 0.4 and 1.3 are read from GeneralConfigs at every step.
//
// A handler without a rope, a cursor or a head under it says so once (naming its object) and leaves
// the rope alone; a non-finite length is never written.
#include "engine/content/FieldTable.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeCursor.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "game/rope/RopeState.h"

namespace Project::Scripts::System {
class RopesSystem;
}

namespace Project::Scripts::Rope {

class RopeHead;

class RopeHandler : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  RopeState State() const { return _state; }
  void SetState(RopeState s) { _state = s; }
  // Current length ÷ rest length of the rope (1 without a simulated rope).
  float RopeStrain() const;

  void StartLen();
  void StartReset();
  void StartShort();

  RopeHead* ropeHead() const { return _ropeHead.get(); }
  // How a drop on a connector tightens the rope (see _tightenToConnector); set before the drop.
  void SetTightenToConnector(bool on) { _tightenToConnector = on; }
  engine::Rope* rope() const { return _rope.get(); }

  // The strains that end the tighten routine; the rope holds at the first rest length that reaches it.
  static constexpr float kAttachStrain = 1.3f;
  static constexpr float kMinLengthToPayOut = 0.03f;
  static constexpr float kResetEndLength = 0.4f;
  // The strain at which the rope is drawn fully in kStrainColor, a hot red that reads against sky and ground.
  static constexpr float kHotStrain = 1.45f;
  static constexpr float kStrainColor[3] = {0.95f, 0.16f, 0.08f};
  // How much of kStrainColor the rope shows (0 to 1): its strain from 1 to kHotStrain while its head
  // pulls on it (held by a finger or on a connector) and it is pulled straight. A rope whose head
  // was let go carries no load, whatever its rest length says (one reeled in after a drop that
  // missed hangs from the hook with a rest length far under its length), and one that hangs in a
  // curve carries no pull: its tint fades out as its ends come closer than kTautShare of its length.
  float TintAmount() const;
  static constexpr float kTautShare = 0.97f;

 protected:
  void OnSyncStart() override;
  // The rope shows its pull: its tube (the MeshRenderer on its object) shades from its own colour
  // toward kStrainColor by TintAmount(); the alpha stays the material's.
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  engine::Routine LenRopeCor();
  engine::Routine ResetRopeCor();
  engine::Routine ShortRopeCor();
  // True when the rope, its cursor and its head are there (reports once when not).
  bool Ready();
  // The reset's end: the rope is at its shortest, or its current length at most kResetEndLength.
  bool ResetDone();
  float RestLength() const;
  float CurrentLength() const;
  // Distance from the rope's first particle (at the hook) to the connector its head is on (to the
  // head when on none); 0 without a rope.
  float AttachLength() const;
  void ChangeRest(float newRestLength);
  void SetHeadKinematic(bool kinematic);

  RopeState _state = RopeState::Wait;
  engine::Ref<RopeHead> _ropeHead;
  engine::Ref<engine::RopeCursor> _cursor;
  engine::Ref<engine::Rope> _rope;
  engine::Ref<System::RopesSystem> _ropesSystem;
  engine::RoutineHandle _routine;
  // Which routine's reeling the fixed steps do (None: the rope keeps its length).
  enum class Reel { None, Lengthen, Reset, Tighten };
  Reel _reel = Reel::None;
  bool _reportedMissing = false;
  // After a drop on a connector: false, reel in until the strain along the rope reaches
  // kAttachStrain (the rest length it stops at depends on how the drop's slack moves); true, bring
  // the rest length in or out to the straight distance from the hook to the connector over
  // kAttachStrain, the same length for the same placement whatever the frame timing.
  bool _tightenToConnector = false;
  engine::Ref<engine::MeshRenderer> _tube;
  engine::Color _tubeColor{};  // the tube's own colour, as authored
};

}  // namespace Project::Scripts::Rope
