// The method dispatchers of the four charts, as the machines' routing calls them.
#pragma once

#include "simstruct.h"

void c5_Brimlow_method_dispatcher(SimStruct* S, unsigned method, void* data);
void c6_Brimlow_method_dispatcher(SimStruct* S, unsigned method, void* data);
void c7_Brimlow_method_dispatcher(SimStruct* S, unsigned method, void* data);
void c2_Marrowfield_method_dispatcher(SimStruct* S, unsigned method, void* data);
