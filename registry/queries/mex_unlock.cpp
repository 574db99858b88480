// "sf_mex_unlock": clears the lock that block starts set; answers nothing.
#include "mex_services.h"
#include "registry/queries/arguments.h"
#include "registry/queries/query_handlers.h"

int handle_sf_mex_unlock(int, mxArray*[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1 || !registry::reads_as<20>(prhs[0], "sf_mex_unlock")) return 0;
  while (mexIsLocked()) mexUnlock();
  return 1;
}
