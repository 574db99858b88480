// The two machines of this module, their process-wide start and end state,
// and the services their charts use.
#pragma once

#include <cstdint>

#include "charts/common/machine_services.h"
#include "mx_array.h"
#include "simstruct.h"

extern uint32_t Brimlow_machine_number;
extern uint32_t Marrowfield_machine_number;

void machines_initialize(SimStruct* S);
void machines_terminate();
int machines_initialized();

void Brimlow_debug_initialize();
void Marrowfield_debug_initialize();

mxArray* Brimlow_load_optimization_info();
mxArray* Marrowfield_load_optimization_info();
void Brimlow_unload_optimization_info();
void Marrowfield_unload_optimization_info();
