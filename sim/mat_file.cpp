/*
 * Converts between host arrays and libmatio variables, recursing through structs and cells, with a
 * scratch MemoryFile as the file libmatio opens. Writing runs to_var(), then Mat_VarWrite, then
 * takes the scratch file's bytes. Reading checks the structure of the bytes, lets libmatio load
 * the one named variable and passes it to to_value(). The converters report failure by throwing,
 * so half-built values sit in owning pointers until they are released to the caller.
 */
#include "sim/mat_file.h"

#include <matio.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host/mex/matlab_error.h"
#include "owned_array.h"
#include "sim/mat_structure.h"
#include "sim/memory_file.h"

namespace sim {

namespace {

// Freeing a struct or cell variable also frees the variables inside it, so one owner at the top is
// enough.
struct VarFree {
  void operator()(matvar_t* v) const { Mat_VarFree(v); }
};
using Var = std::unique_ptr<matvar_t, VarFree>;
struct MatClose {
  void operator()(mat_t* m) const { Mat_Close(m); }
};
using MatFile = std::unique_ptr<mat_t, MatClose>;
using Value = host::OwnedArray;

struct ClassPair {
  mxClassID mx;
  matio_classes mat;
  matio_types type;
};

// Searched in both directions: to_var() looks up the host class, numeric_value() the libmatio
// class. Char and logical are handled apart, since logical has no libmatio class of its own and is
// stored as uint8 with a flag.
const ClassPair kClasses[] = {
    {mxDOUBLE_CLASS, MAT_C_DOUBLE, MAT_T_DOUBLE}, {mxSINGLE_CLASS, MAT_C_SINGLE, MAT_T_SINGLE},
    {mxINT8_CLASS, MAT_C_INT8, MAT_T_INT8},       {mxUINT8_CLASS, MAT_C_UINT8, MAT_T_UINT8},
    {mxINT16_CLASS, MAT_C_INT16, MAT_T_INT16},    {mxUINT16_CLASS, MAT_C_UINT16, MAT_T_UINT16},
    {mxINT32_CLASS, MAT_C_INT32, MAT_T_INT32},    {mxUINT32_CLASS, MAT_C_UINT32, MAT_T_UINT32},
    {mxINT64_CLASS, MAT_C_INT64, MAT_T_INT64},    {mxUINT64_CLASS, MAT_C_UINT64, MAT_T_UINT64},
};

std::vector<size_t> dims_of(const mxArray* a) {
  const mwSize* d = mxGetDimensions(a);
  return std::vector<size_t>(d, d + mxGetNumberOfDimensions(a));
}

matvar_t* to_var(const mxArray* a, const char* name);

matvar_t* struct_var(const mxArray* a, const char* name) {
  std::vector<size_t> dims = dims_of(a);
  int nf = mxGetNumberOfFields(a);
  std::vector<const char*> fields;
  for (int f = 0; f < nf; ++f) fields.push_back(mxGetFieldNameByNumber(a, f));
  // The call below takes no field count, so a null entry ends the list.
  fields.push_back(nullptr);
  // Owned here until release(), so that a nested value that cannot be written frees the part
  // already built.
  Var v(Mat_VarCreateStruct2(name, static_cast<int>(dims.size()), dims.data(), fields.data()));
  if (!v) throw std::runtime_error("cannot build a struct value");
  for (size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    for (int f = 0; f < nf; ++f) {
      const mxArray* field = mxGetFieldByNumber_730(a, i, f);
      Value empty(field ? nullptr : mxCreateDoubleMatrix_730(0, 0, mxREAL));
      Mat_VarSetStructFieldByIndex(v.get(), static_cast<size_t>(f), i, to_var(field ? field : empty.get(), fields[f]));
    }
  }
  return v.release();
}

matvar_t* cell_var(const mxArray* a, const char* name) {
  std::vector<size_t> dims = dims_of(a);
  Var v(Mat_VarCreate(name, MAT_C_CELL, MAT_T_CELL, static_cast<int>(dims.size()), dims.data(), nullptr, 0));
  if (!v) throw std::runtime_error("cannot build a cell value");
  for (size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    const mxArray* cell = mxGetCell_700(a, i);
    Value empty(cell ? nullptr : mxCreateDoubleMatrix_730(0, 0, mxREAL));
    // Cells go by linear index, in the same column-major order on both sides, and have no name of
    // their own.
    Mat_VarSetCell(v.get(), static_cast<int>(i), to_var(cell ? cell : empty.get(), nullptr));
  }
  return v.release();
}

matvar_t* to_var(const mxArray* a, const char* name) {
  std::vector<size_t> dims = dims_of(a);
  int rank = static_cast<int>(dims.size());
  mxClassID cls = mxGetClassID(a);
  if (cls == mxSTRUCT_CLASS) return struct_var(a, name);
  if (cls == mxCELL_CLASS) return cell_var(a, name);
  // Host characters are 16-bit units and are stored as such, with no conversion of the text.
  if (cls == mxCHAR_CLASS) return Mat_VarCreate(name, MAT_C_CHAR, MAT_T_UINT16, rank, dims.data(), mxGetData(a), 0);
  if (cls == mxLOGICAL_CLASS)
    return Mat_VarCreate(name, MAT_C_UINT8, MAT_T_UINT8, rank, dims.data(), mxGetData(a), MAT_F_LOGICAL);
  // Only numeric classes remain here; one that is not in the table, such as a function handle,
  // ends in the throw.
  for (const ClassPair& p : kClasses) {
    if (p.mx == cls) return Mat_VarCreate(name, p.mat, p.type, rank, dims.data(), mxGetData(a), 0);
  }
  throw std::runtime_error(std::string("values of class ") + mxGetClassName(a) + " cannot be written");
}

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

// The product of dims[from..to), refused when it overflows.
size_t product(const std::vector<mwSize>& dims, size_t from, size_t to) {
  size_t n = 1;
  for (size_t d = from; d < to; ++d)
    if (__builtin_mul_overflow(n, dims[d], &n)) refuse("a value's size overflows");
  return n;
}

// libmatio must hold at least `count` elements of `unit` bytes of data.
void need_data(const matvar_t* v, size_t count, size_t unit) {
  // Three elements of 8 bytes need nbytes of at least 24. A need of zero bytes passes even when
  // data is null, as it may be for an empty array.
  size_t bytes;
  if (__builtin_mul_overflow(count, unit, &bytes) || (bytes > 0 && (!v->data || v->nbytes < bytes)))
    refuse("a value holds fewer elements than its size");
}

mxArray* to_value(matvar_t* v);

mxArray* struct_value(matvar_t* v, const std::vector<mwSize>& dims, size_t n) {
  unsigned nf = Mat_VarGetNumberOfFields(v);
  char* const* names = Mat_VarGetStructFieldnames(v);
  // A struct without fields may lack a name list; the range copied from it below is then empty.
  if (nf > 0 && !names) refuse("a struct's field names are missing");
  size_t parts;
  if (__builtin_mul_overflow(n, size_t{nf}, &parts)) refuse("a struct's size overflows");
  // A struct's data is an array of matvar_t pointers, one for each field of each element: a 2x3
  // struct with 4 fields needs 24. The check comes before the host allocates at the declared size
  // and before the loop reads by index.
  need_data(v, parts, sizeof(matvar_t*));
  std::vector<const char*> fields(names, names + nf);
  Value a(mxCreateStructArray_700(dims.size(), dims.data(), static_cast<int>(nf), fields.data()));
  for (size_t i = 0; i < n; ++i) {
    for (unsigned f = 0; f < nf; ++f) {
      matvar_t* field = Mat_VarGetStructFieldByIndex(v, f, i);
      mxSetFieldByNumber_730(a.get(), i, static_cast<int>(f),
                             field ? to_value(field) : mxCreateDoubleMatrix_730(0, 0, mxREAL));
    }
  }
  return a.release();
}

mxArray* cell_value(matvar_t* v, const std::vector<mwSize>& dims, size_t n) {
  need_data(v, n, sizeof(matvar_t*));
  Value cells(mxCreateCellMatrix_700(dims[0], product(dims, 1, dims.size())));
  for (size_t i = 0; i < n; ++i) {
    matvar_t* cell = Mat_VarGetCell(v, static_cast<int>(i));
    mxSetCell_700(cells.get(), i, cell ? to_value(cell) : mxCreateDoubleMatrix_730(0, 0, mxREAL));
  }
  return cells.release();
}

mxArray* char_value(const matvar_t* v, const std::vector<mwSize>& dims, size_t n) {
  // Types other than the two 16-bit ones are read as one byte a character and widened to mxChar.
  // This relies on check_mat_structure(), which accepts UTF-8 data only when it has exactly one
  // byte for each element.
  bool wide = v->data_type == MAT_T_UINT16 || v->data_type == MAT_T_UTF16;
  need_data(v, n, wide ? 2 : 1);
  Value a(mxCreateNumericArray_730(dims.size(), dims.data(), mxCHAR_CLASS, mxREAL));
  auto* out = static_cast<mxChar*>(mxGetData(a.get()));
  for (size_t i = 0; i < n; ++i) {
    if (wide) std::memcpy(out + i, static_cast<const unsigned char*>(v->data) + 2 * i, 2);
    else out[i] = static_cast<const uint8_t*>(v->data)[i];
  }
  return a.release();
}

mxArray* numeric_value(const matvar_t* v, const std::vector<mwSize>& dims, size_t n) {
  mxClassID cls = mxUNKNOWN_CLASS;
  size_t unit = 0;
  for (const ClassPair& p : kClasses) {
    if (p.mat == v->class_type) cls = p.mx;
  }
  // The table has already matched uint8; the flag alone tells a logical array from a true uint8
  // one. Both use one byte an element, so the size and the copy below suit either.
  if (v->isLogical && v->class_type == MAT_C_UINT8) cls = mxLOGICAL_CLASS;
  // to_value() sends every class without a case of its own here, so sparse arrays, for example,
  // are refused at this point.
  if (cls == mxUNKNOWN_CLASS) refuse("it holds a value of a class snapshots do not use");
  unit = static_cast<size_t>(Mat_SizeOfClass(v->class_type));
  need_data(v, n, unit);  // before the value is made at the size the file declares
  Value a(mxCreateNumericArray_730(dims.size(), dims.data(), cls, mxREAL));
  // With no elements the source may be null, which memcpy does not allow even for zero bytes.
  if (n > 0) std::memcpy(mxGetData(a.get()), v->data, n * unit);
  return a.release();
}

mxArray* to_value(matvar_t* v) {
  // For complex variables libmatio's data points to a pair of pointers, real and imaginary, not to
  // elements, so this test must come before anything copies from it.
  if (v->isComplex) refuse("complex values are not part of a snapshot");
  // Tested before the rank, so an empty value needs no dimensions to be accepted.
  if (v->class_type == MAT_C_EMPTY) return mxCreateDoubleMatrix_730(0, 0, mxREAL);
  if (v->rank < 2 || !v->dims) refuse("a value has fewer than two dimensions");
  std::vector<mwSize> dims(v->dims, v->dims + v->rank);
  // Computed once, with overflow refused, before any converter allocates: 2x3x4 gives 24.
  size_t n = product(dims, 0, dims.size());
  switch (v->class_type) {
    case MAT_C_STRUCT: return struct_value(v, dims, n);
    case MAT_C_CELL: return cell_value(v, dims, n);
    case MAT_C_CHAR: return char_value(v, dims, n);
    default: return numeric_value(v, dims, n);
  }
}

}  // namespace

std::vector<unsigned char> mat_file_bytes(const std::string& name, const mxArray* value) {
  Var var(to_var(value, name.c_str()));
  MemoryFile scratch;
  mat_t* mat = Mat_CreateVer(scratch.path().c_str(), nullptr, MAT_FT_MAT5);
  if (!mat) throw std::runtime_error("libmatio cannot create a MAT-file");
  // A null variable counts as a failed write.
  bool written = var && Mat_VarWrite(mat, var.get(), MAT_COMPRESSION_NONE) == 0;
  // Closes even after a failed write, so the handle is not leaked, and before bytes() is called,
  // since buffered output may reach the file only on closing.
  bool closed = Mat_Close(mat) == 0;
  if (!written || !closed) throw std::runtime_error(std::string("libmatio cannot ") + (written ? "close" : "write") +
                                                    " the MAT-file");
  return scratch.bytes();
}

mxArray* read_mat_variable(const std::vector<unsigned char>& bytes, const std::string& origin,
                           const std::string& name) {
  try {
    check_mat_structure(bytes.data(), bytes.size());
    // The declaration order matters: destruction runs in reverse, so the variable goes first, then
    // the open MAT-file, then the scratch file beneath it.
    MemoryFile scratch(bytes.data(), bytes.size());
    MatFile mat(Mat_Open(scratch.path().c_str(), MAT_ACC_RDONLY));
    if (!mat) refuse("not a MAT-file that libmatio reads");
    Var var(Mat_VarRead(mat.get(), name.c_str()));
    if (!var) refuse("it holds no variable '" + name + "'");
    // The result holds copies of the data, so it outlives the libmatio variable freed on return.
    return to_value(var.get());
  } catch (const std::runtime_error& e) {
    // With origin a.mat and a missing variable x, the message reads: a.mat: it holds no variable
    // 'x'.
    throw std::runtime_error(origin + ": " + e.what());
  } catch (const host::MatlabError& e) {  // the host could not make a value the file holds
    throw std::runtime_error(origin + ": " + e.text);
  }
}

}  // namespace sim
