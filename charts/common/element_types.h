// The host's element types of ports and work vectors: the array class of
// each, and the C++ element that holds one. The chart frame and programs
// that never link the module read the same mapping, so this header
// includes nothing but the host's element types.
#pragma once

#include <cstdint>

#include "simstruct.h"

namespace chart {

// The class of an array value holding elements of that type.
constexpr mxClassID class_of(DTypeId type) {
  switch (type) {
    case SS_DOUBLE: return mxDOUBLE_CLASS;
    case SS_SINGLE: return mxSINGLE_CLASS;
    case SS_INT8: return mxINT8_CLASS;
    case SS_UINT8: return mxUINT8_CLASS;
    case SS_INT16: return mxINT16_CLASS;
    case SS_UINT16: return mxUINT16_CLASS;
    case SS_INT32: return mxINT32_CLASS;
    case SS_UINT32: return mxUINT32_CLASS;
    case SS_BOOLEAN: return mxLOGICAL_CLASS;
    default: return mxUNKNOWN_CLASS;
  }
}

// The C++ element of a host element type, and back.
template <DTypeId Type> struct element_of;
template <> struct element_of<SS_DOUBLE> { using type = double; };
template <> struct element_of<SS_UINT8> { using type = uint8_t; };
template <> struct element_of<SS_UINT32> { using type = uint32_t; };
template <> struct element_of<SS_INT32> { using type = int32_t; };
template <> struct element_of<SS_BOOLEAN> { using type = bool; };

template <class T> constexpr DTypeId type_of();
template <> constexpr DTypeId type_of<double>() { return SS_DOUBLE; }
template <> constexpr DTypeId type_of<uint8_t>() { return SS_UINT8; }
template <> constexpr DTypeId type_of<uint32_t>() { return SS_UINT32; }
template <> constexpr DTypeId type_of<int32_t>() { return SS_INT32; }
template <> constexpr DTypeId type_of<bool>() { return SS_BOOLEAN; }

template <class T> constexpr mxClassID class_of() { return class_of(type_of<T>()); }

}  // namespace chart
