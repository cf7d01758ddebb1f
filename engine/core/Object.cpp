#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

namespace {
std::string Demangled(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : mangled;
  std::free(d);
  return out;
}
}  // namespace

std::string TypeName(const std::type_info& type) { return Demangled(type.name()); }
std::string TypeName(std::type_index type) { return Demangled(type.name()); }

NullReferenceError::NullReferenceError(const std::type_info& type)
    : std::logic_error("use of a destroyed or missing " + TypeName(type)) {}

Object::~Object() { MarkDestroyed(); }

const std::shared_ptr<detail::Life>& Object::life() const {
  if (!life_) life_ = std::make_shared<detail::Life>();
  return life_;
}

void Object::MarkDestroyed() {
  // Made even when no Ref exists yet, so a Ref taken later (say in an OnDestroy) also reads dead.
  life()->alive = false;
}

}  // namespace engine
