// Converters between chart data and array values for the debugger's symbol
// scope. A symbol's address and its converter agree on the shape: each
// shape is one instantiation of these templates.
#pragma once

#include "charts/common/element_types.h"
#include "mx_array.h"
#include "sf_runtime.h"

namespace chart {

// A plain value of rows-by-cols elements of T at the address.
template <class T, int Rows, int Cols>
mxArray* get_value(void* address) {
  return sf_mex_create("", address, class_of<T>(), Rows, Cols);
}
template <class T, int Rows, int Cols>
void set_value(void* address, const mxArray* value) {
  sf_mex_import(value, "", address, class_of<T>(), Rows, Cols);
}

// A persistent variable: its value and its not-empty flag. It shows as an
// empty array while the flag is false; writing it sets the flag from
// whether the written value is empty.
template <class T>
struct Persistent {
  T* value;
  bool* not_empty;
};

template <class T, int Rows, int Cols>
mxArray* get_persistent(void* address) {
  auto* p = static_cast<Persistent<T>*>(address);
  if (!*p->not_empty) return mxCreateDoubleMatrix_730(0, 0, mxREAL);
  return sf_mex_create("", p->value, class_of<T>(), Rows, Cols);
}
template <class T, int Rows, int Cols>
void set_persistent(void* address, const mxArray* value) {
  auto* p = static_cast<Persistent<T>*>(address);
  if (!value || mxIsEmpty(value)) {
    *p->not_empty = false;
    return;
  }
  sf_mex_import(value, "", p->value, class_of<T>(), Rows, Cols);
  *p->not_empty = true;
}

// Adds a symbol only when a debugger listens; the scope costs nothing otherwise.
struct SymbolScope {
  explicit SymbolScope(int count) : open(sf_debugger_listening()) {
    if (open) sf_symbol_scope_push(count);
  }
  ~SymbolScope() {
    if (open) sf_symbol_scope_pop();
  }
  SymbolScope(const SymbolScope&) = delete;
  SymbolScope& operator=(const SymbolScope&) = delete;
  void add(const char* name, void* address, int index, sf_symbol_getter get, sf_symbol_setter set = nullptr) {
    if (open) sf_symbol_scope_add(name, address, index, get, set);
  }
  void close() {
    if (open) sf_symbol_scope_pop();
    open = false;
  }
  bool open;
};

}  // namespace chart
