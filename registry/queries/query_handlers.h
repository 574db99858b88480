// The query handlers of the command road and each machine's own. Each
// answers 1 with its answer in plhs[0], or 0 when the call is not its.
#pragma once

#include "mx_array.h"

int handle_sf_get_check_sum(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int handle_get_testpoint_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int handle_get_autoinheritance_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int handle_get_eml_resolved_functions_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int handle_sf_mex_unlock(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

int Brimlow_get_check_sum(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int Marrowfield_get_check_sum(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int Brimlow_get_testpoint_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
int Marrowfield_get_testpoint_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// These take the list that the command-road handler builds from its
// arguments (borrowed): command, chart file number, checksum text.
int Brimlow_get_autoinheritance_info(int nlhs, mxArray* plhs[], int count, const mxArray* list[]);
int Marrowfield_get_autoinheritance_info(int nlhs, mxArray* plhs[], int count, const mxArray* list[]);
// Command, chart file number.
int Brimlow_get_eml_resolved_functions_info(int nlhs, mxArray* plhs[], int count, const mxArray* list[]);
int Marrowfield_get_eml_resolved_functions_info(int nlhs, mxArray* plhs[], int count, const mxArray* list[]);
