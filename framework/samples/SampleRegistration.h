#pragma once

namespace Template::Samples {
// Registers the samples folder's behaviours and those of its subfolders (pool, injection, signal and
// ui samples, the money and game-loop examples, the development aids) with the content registry
// (idempotent).
void RegisterSampleTypes();
}  // namespace Template::Samples
