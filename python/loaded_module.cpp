#include "python/loaded_module.h"

namespace brimlow_python {

sim::Module& loaded_module() {
  static sim::Module* module = new sim::Module();  // never unloaded: blocks may outlive every other object
  return *module;
}

}  // namespace brimlow_python
