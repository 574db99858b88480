// Ctrl-C during a run: it becomes the host's user interrupt, so the running
// step stops at the chart's next interrupt poll, and a read waiting for
// input returns.
#pragma once

namespace sim {

// Installs the SIGINT handler (without SA_RESTART, so a blocked read returns).
void install_interrupt_handler();
bool interrupt_requested();
void clear_interrupt();

}  // namespace sim
