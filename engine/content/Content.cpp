#include "engine/content/Content.h"

#include "engine/content/ContentError.h"
#include "engine/content/Json.h"
#include "engine/content/LoadContext.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace engine::content {

namespace fs = std::filesystem;

namespace {

struct State {
  std::optional<fs::path> root;
  std::map<std::string, std::shared_ptr<const Document>> documents;  // by root + path
  std::map<std::string, std::unique_ptr<Asset>> assets;              // by root + path
  std::vector<std::unique_ptr<Asset>> adopted;
  // Loaded assets by the path as it was asked for, under the current root: a later ask finds its
  // asset without normalising the path or building the key (no allocation).
  std::map<std::string, Asset*, std::less<>> asked;
};

// Never destroyed: assets live for the whole process, past any static that still holds a Ref.
State& S() {
  static State* s = new State;
  return *s;
}

std::string Key(const std::string& contentPath) { return ContentRoot().string() + "|" + contentPath; }

std::string Normalized(std::string_view path) {
  std::string error;
  auto p = NormalizeContentPath(path, &error);
  if (!p) throw ContentError(error);
  return *p;
}

}  // namespace

void SetContentRoot(fs::path root) {
  S().root = std::move(root);
  S().asked.clear();
}

const fs::path& ContentRoot() {
  State& s = S();
  if (!s.root) {
    if (const char* env = std::getenv("HELI_CONTENT_DIR"); env && *env)
      s.root = fs::path(env);
    else if (std::error_code ec; fs::is_directory("content", ec))
      s.root = fs::absolute("content");
    else
      s.root = fs::path(HELI_SOURCE_DIR "/content");
  }
  return *s.root;
}

std::optional<std::string> NormalizeContentPath(std::string_view path, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<std::string> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (path.empty()) return fail("empty content path");
  bool absolute = path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':');
  fs::path p = fs::path(std::string(path)).lexically_normal();
  if (absolute || p.empty() || p.is_absolute() || *p.begin() == "..")
    return fail(fmt::format("path \"{}\" leaves content/", path));
  return p.generic_string();
}

std::string DisplayPath(std::string_view contentPath) { return "content/" + std::string(contentPath); }

fs::path ContentFile(std::string_view contentPath) { return ContentRoot() / fs::path(std::string(contentPath)); }

bool ContentFileExists(std::string_view contentPath) {
  std::error_code ec;
  return fs::is_regular_file(ContentFile(contentPath), ec);
}

std::shared_ptr<const Document> ReadDocument(std::string_view contentPath) {
  std::string path = Normalized(contentPath);
  ReadFileResult read = ReadRegularFile(ContentFile(path), kMaxContentFileBytes);
  if (read.status == ReadFileResult::Status::Missing) throw ContentError(DisplayPath(path) + ": no such file");
  if (!read.ok()) throw ContentError(DisplayPath(path) + ": cannot be read: " + read.error);
  return Document::Parse(read.text, DisplayPath(path));
}

std::shared_ptr<const Document> LoadDocument(std::string_view contentPath) {
  std::string path = Normalized(contentPath);
  auto& docs = S().documents;
  std::string key = Key(path);
  if (auto it = docs.find(key); it != docs.end()) return it->second;
  auto doc = ReadDocument(path);
  docs[key] = doc;
  return doc;
}

void ResetContentCaches() {
  S().documents.clear();
  S().asked.clear();
  S().assets.clear();
}

Asset& AdoptAsset(std::unique_ptr<Asset> asset) {
  Asset& a = *asset;
  S().adopted.push_back(std::move(asset));
  return a;
}

namespace {
Asset& LoadAssetByPath(std::string_view contentPath);
}  // namespace

Asset& LoadAsset(std::string_view contentPath) {
  auto& asked = S().asked;
  if (auto it = asked.find(contentPath); it != asked.end()) return *it->second;
  Asset& a = LoadAssetByPath(contentPath);
  asked.emplace(std::string(contentPath), &a);
  return a;
}

namespace {
Asset& LoadAssetByPath(std::string_view contentPath) {
  std::string path = Normalized(contentPath);
  auto& assets = S().assets;
  std::string key = Key(path);
  if (auto it = assets.find(key); it != assets.end()) return *it->second;

  std::string ext = fs::path(path).extension().string();
  if (ext != ".json") {
    const auto* loader = ComponentRegistry::Instance().FindAssetLoader(ext);
    if (!loader) throw ContentError(fmt::format("{}: no asset loader for \"{}\" files", DisplayPath(path), ext));
    if (!ContentFileExists(path)) throw ContentError(DisplayPath(path) + ": no such file");
    std::unique_ptr<Asset> a = (*loader)(path, ContentFile(path).string());
    if (!a) throw ContentError(DisplayPath(path) + ": could not be loaded");
    a->SetPath(path);
    Asset& ref = *a;
    assets[key] = std::move(a);
    return ref;
  }

  auto doc = LoadDocument(path);
  const Json& root = doc->root();
  detail::BasicContext ctx;
  ctx.doc = doc.get();
  if (!root.is_object()) ctx.FailExpected(root, "an object");
  if (!root.contains("type")) {
    if (!root.contains("name") && !root.contains("template"))
      ctx.Fail(root, "neither an asset ({\"type\": …}) nor an object template ({\"name\": …})");
    auto prefab = std::make_unique<Prefab>(path);
    Asset& ref = *prefab;
    assets[key] = std::move(prefab);
    return ref;
  }
  ctx.CheckKeys(root, {"type", "fields"});
  const Json& type = root["type"];
  if (!type.is_string()) ctx.FailExpected(type, "a type name");
  std::string error;
  const TypeEntry* entry = ComponentRegistry::Instance().Find(type.get<std::string>(), TypeKind::Asset, &error);
  if (!entry) ctx.Fail(type, error);
  if (!entry->makeAsset) ctx.Fail(type, fmt::format("{} cannot be loaded from a file", entry->name));
  std::unique_ptr<Asset> asset = entry->makeAsset();
  asset->SetPath(path);
  Asset& ref = *asset;
  // In the cache before its fields are read, so that assets may refer to each other.
  assets[key] = std::move(asset);
  try {
    if (auto fields = root.find("fields"); fields != root.end())
      detail::ApplyFields(ref, *entry->fields, entry->shortName, *fields, ctx, {}, nullptr);
    ref.OnLoaded();
  } catch (...) {
    std::erase_if(S().asked, [&](const auto& e) { return e.second == &ref; });  // asked for by its own fields
    assets.erase(key);
    throw;
  }
  return ref;
}
}  // namespace

// project.json is read in ProjectFile.cpp.

// ------------------------------------------------------------------ shared read context

namespace detail {

void BasicContext::Raise(const Json& at, bool atKey, std::string_view message) const {
  Position where;
  if (doc) where = atKey ? doc->KeyPositionOf(at) : doc->PositionOf(at);
  throw ContentError(ContentError::Format(doc ? doc->displayName() : std::string(), where, objectPath, field, message));
}

Object* BasicContext::Resolve(const Json& value, const RefTarget& target) {
  if (target.kind == RefKind::Asset || value.contains("asset")) return ResolveAsset(value, target);
  Fail(value, "an asset cannot refer to scene objects");
}

Object* BasicContext::ResolveAsset(const Json& value, const RefTarget& target) {
  const Json& p = value.at("asset");
  if (!p.is_string()) FailExpected(p, "a content path");
  std::string error;
  auto path = NormalizeContentPath(p.get<std::string>(), &error);
  if (!path) Fail(p, error);
  if (!ContentFileExists(*path)) Fail(p, "no such file " + DisplayPath(*path));
  Asset& a = LoadAsset(*path);
  if (target.accepts && !target.accepts(&a))
    Fail(p, fmt::format("{} is a {}, not a {}", *path, ShortTypeName(typeid(a)), ShortTypeName(*target.type)));
  return &a;
}

void ApplyFields(Object& target, const FieldTable& table, const std::string& shortName, const Json& values,
                 BasicContext& ctx, std::initializer_list<std::string_view> skip, const DeferField& defer) {
  if (!values.is_object()) ctx.FailExpected(values, "an object of fields");
  std::string saved = ctx.field;
  for (auto it = values.begin(); it != values.end(); ++it) {
    bool skipped = false;
    for (std::string_view s : skip) skipped = skipped || it.key() == s;
    if (skipped || table.Find(it.key())) continue;
    ctx.field = shortName + "." + it.key();
    ctx.FailKey(it.value(), "unknown field");
  }
  for (const FieldInfo& f : table) {
    // Keys the caller reserves (a component's "type") never reach a field of the same name.
    bool reserved = false;
    for (std::string_view s : skip) reserved = reserved || f.name == s;
    auto it = values.find(f.name);
    if (reserved || it == values.end()) continue;
    ctx.field = shortName + "." + f.name;
    if (f.sceneRefs && defer)
      defer(f, *it);
    else
      f.Read(target, *it, ctx);
  }
  ctx.field = saved;
}

}  // namespace detail
}  // namespace engine::content
