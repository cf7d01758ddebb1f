#pragma once
// The content folder: where it is, content paths, parsed files, assets and project.json.
//
// Content paths are relative to the content root ("scenes/level01.json"); a path that leaves it
// ("..", absolute paths) is an error. Errors name files as "content/<path>" whatever the root is.
#include "engine/content/Asset.h"
#include "engine/content/JsonFwd.h"
#include "engine/core/ProjectSettings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::content {

// Default: $HELI_CONTENT_DIR, else ./content when it exists, else HELI_SOURCE_DIR "/content".
void SetContentRoot(std::filesystem::path root);
const std::filesystem::path& ContentRoot();

// The normal form of a content path ("scenes/./a.json" → "scenes/a.json"); nullopt with `error`
// set ("path \"../x.json\" leaves content/") for paths that leave the content folder.
std::optional<std::string> NormalizeContentPath(std::string_view path, std::string* error = nullptr);
// "content/<path>", the name errors give a file.
std::string DisplayPath(std::string_view contentPath);
std::filesystem::path ContentFile(std::string_view contentPath);
bool ContentFileExists(std::string_view contentPath);

// A content file parsed. LoadDocument caches by path (templates, assets); ReadDocument reads afresh
// (scenes, project.json). Both throw ContentError ("content/x.json: no such file", malformed JSON,
// "cannot be read: not a regular file" or "… larger than 64 MiB": only regular files of at most
// kMaxContentFileBytes are read).
std::shared_ptr<const Document> LoadDocument(std::string_view contentPath);
std::shared_ptr<const Document> ReadDocument(std::string_view contentPath);

// project.json → settings: name, scenes, layers, ignoreCollisions (by layer name), tags, time,
// physics.gravity, read through a field table: a key it does not know, or a bad value, is a
// ContentError ("content/project.json:4:13: project.time: expected a positive number, got 0").
ProjectSettings LoadProjectSettings();

// The asset at a content path, loaded on first use and shared for the process. JSON files hold a
// typed asset ({ "type": NAME, "fields": {…} }) or an object template (which loads as a Prefab);
// other files go to the loader registered for their extension. Throws ContentError.
Asset& LoadAsset(std::string_view contentPath);
template <typename T>
T& LoadAsset(std::string_view contentPath);
// Keeps an asset made in code (an inline material, say) alive for the process.
Asset& AdoptAsset(std::unique_ptr<Asset> asset);

// Forgets parsed files and loaded assets (tests that rewrite content). References to the forgotten
// assets read as gone.
void ResetContentCaches();

}  // namespace engine::content

#include "engine/content/ContentError.h"
#include "engine/content/Registry.h"

template <typename T>
T& engine::content::LoadAsset(std::string_view contentPath) {
  Asset& a = LoadAsset(contentPath);
  if (auto* t = dynamic_cast<T*>(&a)) return *t;
  throw ContentError(ContentError::Format(DisplayPath(contentPath), {}, {}, {},
                                          "is a " + ShortTypeName(typeid(a)) + ", not a " + ShortTypeName(typeid(T))));
}
