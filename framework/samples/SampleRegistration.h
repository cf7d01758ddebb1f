#pragma once

namespace Template::Samples {
// Registers the sample behaviours (pool, injection and signal samples) with the content registry
// (idempotent).
void RegisterSampleTypes();
}  // namespace Template::Samples
