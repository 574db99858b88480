// Array values: the platform's mxArray, as the module and the engine see it.
//
// Every value is created, read and destroyed through these calls. The host
// is stricter than the platform: it keeps a count of live values, refuses to
// destroy a value that a struct or cell owns, and catches a value destroyed
// twice (host faults, see host/arrays/host_fault.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;
typedef uint16_t mxChar;
typedef bool mxLogical;

// Class codes. Double is 6: the run-time's loop range check takes the same
// code for the class of its loop variable.
typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxOBJECT_CLASS = 16
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// Create, copy, free. New numeric arrays are zero-filled.
mxArray* mxCreateDoubleMatrix_730(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity);
mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims, mxClassID cls, mxComplexity complexity);
mxArray* mxCreateLogicalScalar(mxLogical value);
mxArray* mxCreateString(const char* text);  // from UTF-8
mxArray* mxCreateCharMatrixFromStrings(mwSize m, const char** rows);
mxArray* mxCreateStructMatrix_730(mwSize m, mwSize n, int nfields, const char** fieldnames);
mxArray* mxCreateStructArray_700(mwSize ndim, const mwSize* dims, int nfields, const char** fieldnames);
mxArray* mxCreateCellMatrix_700(mwSize m, mwSize n);
mxArray* mxDuplicateArray(const mxArray* a);
void mxDestroyArray(mxArray* a);

// Class and size.
mxClassID mxGetClassID(const mxArray* a);
const char* mxGetClassName(const mxArray* a);
mwSize mxGetM(const mxArray* a);
mwSize mxGetN(const mxArray* a);  // product of every dimension after the first
mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);
mwSize mxGetNumberOfElements(const mxArray* a);
mwSize mxGetElementSize(const mxArray* a);
bool mxIsEmpty(const mxArray* a);
bool mxIsChar(const mxArray* a);
bool mxIsStruct(const mxArray* a);
bool mxIsCell(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsNumeric(const mxArray* a);
bool mxIsLogical(const mxArray* a);
bool mxIsComplex(const mxArray* a);

// Data. mxGetPr points at the real elements of a double array in column
// order; mxGetData at the elements of any numeric, logical or char array.
double* mxGetPr(const mxArray* a);
void* mxGetData(const mxArray* a);
double mxGetScalar(const mxArray* a);

// Texts. A char array holds UTF-16 code units; the host's locale is UTF-8.
// At most size-1 bytes of whole characters are copied and the copy is
// terminated; the result is 0 when the whole text fitted, 1 otherwise.
int mxGetString_730(const mxArray* a, char* buffer, mwSize size);

// Fields and cells. A value set into a struct or cell belongs to it from
// then on; a value read out is borrowed.
int mxGetNumberOfFields(const mxArray* a);
const char* mxGetFieldNameByNumber(const mxArray* a, int field);
int mxGetFieldNumber(const mxArray* a, const char* name);
int mxAddField(mxArray* a, const char* name);
mxArray* mxGetField_700(const mxArray* a, mwIndex index, const char* name);
mxArray* mxGetFieldByNumber_730(const mxArray* a, mwIndex index, int field);
void mxSetField_730(mxArray* a, mwIndex index, const char* name, mxArray* value);
void mxSetFieldByNumber_730(mxArray* a, mwIndex index, int field, mxArray* value);
mxArray* mxGetCell_700(const mxArray* a, mwIndex index);
void mxSetCell_700(mxArray* a, mwIndex index, mxArray* value);

// Memory that the platform hands out for the module's own use.
void* mxCalloc(size_t count, size_t size);
void mxFree(void* p);

#ifdef __cplusplus
}
#endif
