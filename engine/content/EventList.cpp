#include "engine/content/EventList.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Json.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace engine::content {

namespace {

const char* ArgLabel(ArgKind k) {
  switch (k) {
    case ArgKind::Bool: return "a boolean";
    case ArgKind::Number: return "a number";
    case ArgKind::String: return "a string";
    default: return "nothing";
  }
}

bool ArgFits(ArgKind k, const EventArg& a) {
  switch (k) {
    case ArgKind::Bool: return std::holds_alternative<bool>(a);
    case ArgKind::Number: return std::holds_alternative<double>(a);
    case ArgKind::String: return std::holds_alternative<std::string>(a);
    default: return false;
  }
}

std::string TargetName(const Object& o) {
  std::string type = ShortTypeName(typeid(o));
  if (auto* g = dynamic_cast<const GameObject*>(&o)) return g->path() + " (GameObject)";
  if (auto* c = dynamic_cast<const Component*>(&o)) return c->gameObject().path() + " (" + type + ")";
  return type;
}

}  // namespace

void EventList::Add(Ref<Object> target, std::string method, std::optional<EventArg> arg) {
  PersistentCall call;
  if (Object* t = target.get(); t && dynamic_cast<Component*>(t)) call.component = QualifiedTypeName(*t);
  call.target = std::move(target);
  call.method = std::move(method);
  call.arg = std::move(arg);
  calls_.push_back(std::move(call));
}

void EventList::AddListener(std::function<void()> listener, Ref<Object> owner) {
  bool owned = owner.get() != nullptr;
  listeners_.push_back({std::move(listener), std::move(owner), owned});
}

void EventList::Invoke() const {
  // Copies: a call may change this list (a handler that rebinds the button, say).
  std::vector<PersistentCall> calls = calls_;
  for (const PersistentCall& call : calls) {
    Object* t = call.target.get();
    if (!t) continue;  // target gone: skipped
    const MethodInfo* m = ComponentRegistry::Instance().FindMethod(*t, call.method);
    if (!m) {
      log::error("event list: {} has no method {}", TargetName(*t), call.method);
      continue;
    }
    if (m->arg != ArgKind::None && (!call.arg || !ArgFits(m->arg, *call.arg))) {
      log::error("event list: {}.{} needs {} argument", TargetName(*t), call.method, ArgLabel(m->arg));
      continue;
    }
    try {
      m->call(*t, m->arg == ArgKind::None ? nullptr : &*call.arg);
    } catch (const std::exception& e) {
      log::error("event list: {}.{} threw: {}", TargetName(*t), call.method, e.what());
    } catch (...) {
      log::error("event list: {}.{} threw an unknown exception", TargetName(*t), call.method);
    }
  }
  std::vector<Listener> listeners = listeners_;
  for (const Listener& l : listeners) {
    if (l.owned && !l.owner) continue;
    try {
      l.fn();
    } catch (const std::exception& e) {
      log::error("event list: a listener threw: {}", e.what());
    } catch (...) {
      log::error("event list: a listener threw an unknown exception");
    }
  }
}

void Codec<EventList>::Read(EventList& out, const Json& v, ReadContext& ctx) {
  if (!v.is_array()) ctx.FailExpected(v, "an array of calls");
  EventList list;
  for (const Json& e : v) {
    if (!e.is_object()) ctx.FailExpected(e, "a call {\"ref\": PATH, \"method\": NAME}");
    ctx.CheckKeys(e, {"ref", "asset", "component", "method", "arg"});
    auto method = e.find("method");
    if (method == e.end()) ctx.Fail(e, "a call needs a \"method\"");
    if (!method->is_string()) ctx.FailExpected(*method, "a method name");
    PersistentCall call;
    call.method = method->get<std::string>();
    if (auto arg = e.find("arg"); arg != e.end()) {
      if (arg->is_boolean())
        call.arg = arg->get<bool>();
      else if (arg->is_number())
        call.arg = arg->get<double>();
      else if (arg->is_string())
        call.arg = arg->get<std::string>();
      else
        ctx.FailExpected(*arg, "a boolean, a number or a string");
    }
    auto ref = e.find("ref");
    bool absent = (ref != e.end() && ref->is_null()) || (e.contains("asset") && e["asset"].is_null());
    if (!e.contains("ref") && !e.contains("asset")) ctx.Fail(e, "a call needs a \"ref\"");
    if (absent) {
      if (auto c = e.find("component"); c != e.end() && c->is_string()) call.component = c->get<std::string>();
      list.calls().push_back(std::move(call));
      continue;
    }
    RefTarget any;
    any.accepts = [](const Object*) { return true; };
    Object* target = ctx.Resolve(e, any);
    if (dynamic_cast<Component*>(target)) call.component = QualifiedTypeName(*target);
    const MethodInfo* m = ComponentRegistry::Instance().FindMethod(*target, call.method);
    if (!m) ctx.Fail(*method, fmt::format("{} has no method \"{}\"", ShortTypeName(typeid(*target)), call.method));
    if (m->arg == ArgKind::None && call.arg)
      ctx.Fail(e["arg"], fmt::format("{}.{} takes no argument", ShortTypeName(typeid(*target)), call.method));
    if (m->arg != ArgKind::None && !call.arg)
      ctx.Fail(e, fmt::format("{}.{} needs an \"arg\" ({})", ShortTypeName(typeid(*target)), call.method, ArgLabel(m->arg)));
    if (m->arg != ArgKind::None && !ArgFits(m->arg, *call.arg)) ctx.FailExpected(e["arg"], ArgLabel(m->arg));
    call.target = Ref<Object>(target);
    list.calls().push_back(std::move(call));
  }
  // Code listeners stay; content replaces the persistent calls only.
  out.calls() = std::move(list.calls());
}

Json Codec<EventList>::Write(const EventList& list) {
  Json a = Json::array();
  for (const PersistentCall& call : list.calls()) {
    Json j = Json::object();
    Object* t = call.target.get();
    if (auto* asset = dynamic_cast<Asset*>(t)) {
      j["asset"] = asset->path();
    } else if (auto* g = dynamic_cast<GameObject*>(t)) {
      j["ref"] = g->path();
    } else if (auto* c = dynamic_cast<Component*>(t)) {
      j["ref"] = c->gameObject().path();
      j["component"] = QualifiedTypeName(*c);
    } else {
      j["ref"] = nullptr;
      if (!call.component.empty()) j["component"] = call.component;
    }
    j["method"] = call.method;
    if (call.arg) std::visit([&](const auto& x) { j["arg"] = x; }, *call.arg);
    a.push_back(std::move(j));
  }
  return a;
}

void Codec<EventList>::Write(const EventList& list, Json& out) { out = Write(list); }

void Codec<EventList>::Copy(EventList& dst, const EventList& src, const CloneContext& ctx) {
  std::vector<PersistentCall> calls = src.calls();
  for (PersistentCall& c : calls) c.target = Ref<Object>(c.target.get() ? ctx.Map(c.target.get()) : nullptr);
  dst.calls() = std::move(calls);
}

}  // namespace engine::content
