#include "game/ui/CursorHandler.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/tween/TransformTweens.h"

namespace Project::Scripts::Ui::CursorHand {

const engine::content::FieldTable& CursorHandler::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<CursorHandler>({
      HELI_FIELD(CursorHandler, _cursor),
  });
  return table;
}

void CursorHandler::Awake() {
  if (_cursor) _startSize = _cursor->transform().localScale();
  _minSize = engine::Vector3(0.f);
}

void CursorHandler::Update() {
  Cursor* cursor = _cursor.get();
  if (!cursor) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) {
    _deltaSizeTween.Kill();
    engine::Ref<engine::GameObject> hand(&cursor->gameObject());
    _deltaSizeTween = engine::tween::Scale(cursor->transform(), _minSize, kResizeSeconds).OnComplete(engine::Ref<engine::Object>(this), [hand] {
      if (hand) hand->SetActive(false);
    });
  } else if (engine::Input::GetKeyUp(engine::KeyCode::Space)) {
    cursor->gameObject().SetActive(true);
    _deltaSizeTween.Kill();
    _deltaSizeTween = engine::tween::Scale(cursor->transform(), _startSize, kResizeSeconds);
  }
  if (engine::Input::GetMouseButtonDown(0))
    cursor->ClickDown();
  else if (engine::Input::GetMouseButtonUp(0))
    cursor->ClickUp();
  cursor->SetPosition();
}

}  // namespace Project::Scripts::Ui::CursorHand
