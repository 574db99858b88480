// The run-time's bounds and integer checks, one switch for the whole host:
// a program that runs models with different settings sets it before it
// steps each one.
#pragma once

namespace sim {

void set_runtime_checks(bool on);
bool runtime_checks();

}  // namespace sim
