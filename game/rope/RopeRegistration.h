#pragma once

namespace Project {
// Registers the rope folder's behaviours (the rope handler, the rope head, the connector) with the
// content registry (idempotent).
void RegisterRopeTypes();
}  // namespace Project
