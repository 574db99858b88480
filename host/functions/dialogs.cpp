// "errordlg" and "drawnow": the host has no windows, so it records what a
// dialog would have shown (and prints it), and counts event flushes.
#include <cstdio>

#include "host/functions/host_functions.h"
#include "host/functions/named_functions.h"

namespace host {

namespace {
std::vector<DialogRecord> dialogs;
long drawnows = 0;
}  // namespace

const std::vector<DialogRecord>& error_dialogs() { return dialogs; }
long drawnow_count() { return drawnows; }

void fn_errordlg(int, mxArray*[], int nrhs, mxArray* prhs[]) {
  DialogRecord d;
  d.text = nrhs >= 1 && prhs[0] && mxIsChar(prhs[0]) ? text_argument("errordlg", nrhs, prhs, 0) : "";
  d.title = nrhs >= 2 && prhs[1] && mxIsChar(prhs[1]) ? text_argument("errordlg", nrhs, prhs, 1) : "Error Dialog";
  dialogs.push_back(d);
}

void fn_drawnow(int, mxArray*[], int, mxArray*[]) { ++drawnows; }

}  // namespace host
