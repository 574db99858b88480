#include "sim/mat_file.h"

#include <matio.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "owned_array.h"

namespace sim {

namespace {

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

matvar_t* to_var(const mxArray* a, const char* name) {
  std::vector<size_t> dims = dims_of(a);
  int rank = static_cast<int>(dims.size());
  size_t n = mxGetNumberOfElements(a);
  mxClassID cls = mxGetClassID(a);
  if (cls == mxSTRUCT_CLASS) {
    int nf = mxGetNumberOfFields(a);
    std::vector<const char*> fields;
    for (int f = 0; f < nf; ++f) fields.push_back(mxGetFieldNameByNumber(a, f));
    fields.push_back(nullptr);
    Var v(Mat_VarCreateStruct2(name, rank, dims.data(), fields.data()));
    if (!v) throw std::runtime_error("cannot build a struct value");
    for (size_t i = 0; i < n; ++i) {
      for (int f = 0; f < nf; ++f) {
        const mxArray* field = mxGetFieldByNumber_730(a, i, f);
        Value empty(field ? nullptr : mxCreateDoubleMatrix_730(0, 0, mxREAL));
        Mat_VarSetStructFieldByIndex(v.get(), static_cast<size_t>(f), i, to_var(field ? field : empty.get(), fields[f]));
      }
    }
    return v.release();
  }
  if (cls == mxCELL_CLASS) {
    Var v(Mat_VarCreate(name, MAT_C_CELL, MAT_T_CELL, rank, dims.data(), nullptr, 0));
    if (!v) throw std::runtime_error("cannot build a cell value");
    for (size_t i = 0; i < n; ++i) {
      const mxArray* cell = mxGetCell_700(a, i);
      Value empty(cell ? nullptr : mxCreateDoubleMatrix_730(0, 0, mxREAL));
      Mat_VarSetCell(v.get(), static_cast<int>(i), to_var(cell ? cell : empty.get(), nullptr));
    }
    return v.release();
  }
  if (cls == mxCHAR_CLASS)
    return Mat_VarCreate(name, MAT_C_CHAR, MAT_T_UINT16, rank, dims.data(), mxGetData(a), 0);
  if (cls == mxLOGICAL_CLASS)
    return Mat_VarCreate(name, MAT_C_UINT8, MAT_T_UINT8, rank, dims.data(), mxGetData(a), MAT_F_LOGICAL);
  for (const ClassPair& p : kClasses) {
    if (p.mx == cls) return Mat_VarCreate(name, p.mat, p.type, rank, dims.data(), mxGetData(a), 0);
  }
  throw std::runtime_error(std::string("values of class ") + mxGetClassName(a) + " cannot be written");
}

mxArray* to_value(matvar_t* v) {
  std::vector<mwSize> dims(v->dims, v->dims + v->rank);
  size_t n = 1;
  for (size_t d : dims) n *= d;
  if (v->isComplex) throw std::runtime_error("complex values are not part of a snapshot");
  switch (v->class_type) {
    case MAT_C_STRUCT: {
      unsigned nf = Mat_VarGetNumberOfFields(v);
      char* const* names = Mat_VarGetStructFieldnames(v);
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
    case MAT_C_CELL: {
      size_t rows = dims.empty() ? 0 : dims[0];
      mxArray* c = mxCreateCellMatrix_700(rows, rows ? n / rows : 0);
      Value cells(c);
      for (size_t i = 0; i < n; ++i) {
        matvar_t* cell = Mat_VarGetCell(v, static_cast<int>(i));
        mxSetCell_700(c, i, cell ? to_value(cell) : mxCreateDoubleMatrix_730(0, 0, mxREAL));
      }
      return cells.release();
    }
    case MAT_C_CHAR: {
      Value a(mxCreateNumericArray_730(dims.size(), dims.data(), mxCHAR_CLASS, mxREAL));
      auto* out = static_cast<mxChar*>(mxGetData(a.get()));
      for (size_t i = 0; i < n && v->data; ++i) {
        if (v->data_type == MAT_T_UINT16 || v->data_type == MAT_T_UTF16) out[i] = static_cast<const uint16_t*>(v->data)[i];
        else out[i] = static_cast<const uint8_t*>(v->data)[i];
      }
      return a.release();
    }
    case MAT_C_EMPTY:
      return mxCreateDoubleMatrix_730(0, 0, mxREAL);
    default:
      break;
  }
  mxClassID cls = mxUNKNOWN_CLASS;
  for (const ClassPair& p : kClasses) {
    if (p.mat == v->class_type) cls = p.mx;
  }
  if (v->isLogical && v->class_type == MAT_C_UINT8) cls = mxLOGICAL_CLASS;
  if (cls == mxUNKNOWN_CLASS) throw std::runtime_error("it holds a value of a class snapshots do not use");
  Value a(mxCreateNumericArray_730(dims.size(), dims.data(), cls, mxREAL));
  size_t bytes = n * mxGetElementSize(a.get());
  if (bytes && (!v->data || v->nbytes < bytes)) throw std::runtime_error("a value holds fewer elements than its size");
  if (bytes) std::memcpy(mxGetData(a.get()), v->data, bytes);
  return a.release();
}

}  // namespace

void write_mat_variable(const std::string& path, const std::string& name, const mxArray* value) {
  Var var;
  try {
    var.reset(to_var(value, name.c_str()));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  MatFile mat(Mat_CreateVer(path.c_str(), nullptr, MAT_FT_MAT5));
  if (!mat) throw std::runtime_error("cannot create " + path);
  if (!var || Mat_VarWrite(mat.get(), var.get(), MAT_COMPRESSION_NONE) != 0)
    throw std::runtime_error("cannot write " + path);
}

mxArray* read_mat_variable(const std::string& path, const std::string& name) {
  MatFile mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  if (!mat) throw std::runtime_error(path + ": not a MAT-file, or it cannot be read");
  Var var(Mat_VarRead(mat.get(), name.c_str()));
  if (!var) throw std::runtime_error(path + ": no variable '" + name + "' (the file is truncated or damaged)");
  try {
    return to_value(var.get());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace sim
