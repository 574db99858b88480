// The named functions of the host, one file each; named_functions.cpp
// lists them by name.
#pragma once

#include <string>
#include <vector>

#include "mx_array.h"

namespace host {

void fn_sfprivate(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fn_sf(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fn_message(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fn_error(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fn_drawnow(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fn_lasterr(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fn_errordlg(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// "sfprivate" "chart_simctx_raw2high" and "chart_simctx_high2raw".
mxArray* sim_state_form(const std::string& request, int nrhs, mxArray* prhs[]);

// "sf" "mxDecode": the encoded struct-array text to a struct array.
mxArray* decode_encoded_struct_array(const std::string& text);

// The catalogue text of a message identifier, with its arguments filled in.
std::string catalog_message(const std::string& identifier, const std::string* args, int nargs);

// What the host's dialogs and "drawnow" have seen, for tests and tools.
struct DialogRecord {
  std::string title, text;
};
const std::vector<DialogRecord>& error_dialogs();
long drawnow_count();

}  // namespace host
