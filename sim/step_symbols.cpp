/*
 * Hangs a listener on the host's runtime for a single session.step(). At each line reported,
 * on_line calls read_scope, which copies the wanted symbols of the last scope on the stack into
 * the result map.
 */
#include "sim/step_symbols.h"

#include <algorithm>

#include "host/runtime/runtime_state.h"
#include "owned_array.h"

namespace sim {

namespace {

// Attaches a listener to the run-time for its life.
class AttachedListener {
 public:
  explicit AttachedListener(host::DebugListener* l) : previous_(host::runtime().listener) { host::runtime().listener = l; }
  ~AttachedListener() { host::runtime().listener = previous_; }
  AttachedListener(const AttachedListener&) = delete;
  AttachedListener& operator=(const AttachedListener&) = delete;

 private:
  host::DebugListener* previous_;
};

void read_scope(const std::vector<std::string>& names, std::map<std::string, ArrayValue>& values) {
  if (host::symbol_scopes().empty()) return;
  for (const host::SymbolEntry& e : host::symbol_scopes().back()) {
    if (!e.get || std::find(names.begin(), names.end(), e.name) == names.end()) continue;
    // The converter's array is owned here and freed after each reading; the map keeps the
    // ArrayValue made from it.
    host::OwnedArray value(e.get(e.address));
    if (value.get()) values[e.name] = array_value(value.get());
  }
}

}  // namespace

std::map<std::string, ArrayValue> symbols_of_step(BlockSession& session, const std::vector<std::string>& names) {
  std::map<std::string, ArrayValue> values;
  host::DebugListener listener;
  listener.on_line = [&](const sf_numbers&, int, int) { read_scope(names, values); };
  // Declared after listener so that it is destroyed first: even when step() throws, the runtime
  // drops the pointer before the listener is gone.
  AttachedListener attached(&listener);
  session.step();
  return values;
}

}  // namespace sim
