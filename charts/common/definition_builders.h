// Compile-time builders for the chart definitions: the snapshot layout's
// items, and what follows from a chart's stated data (the full work-vector
// list from the persistent variables, and the encoded struct-array texts
// that the run-time decodes: the work-vector list, the snapshot
// description, the test point), so that no number or name is given twice. Everything here is
// evaluated by the compiler; a definition that breaks a rule (persistent
// variables out of work-vector order, a text too long) does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "charts/common/chart_data.h"

namespace chart {

// The element type's name in the encoded texts, or null for a type that no
// chart of this build uses.
constexpr const char* type_name(DTypeId type) {
  switch (type) {
    case SS_DOUBLE: return "double";
    case SS_SINGLE: return "single";
    case SS_INT8: return "int8";
    case SS_UINT8: return "uint8";
    case SS_INT16: return "int16";
    case SS_UINT16: return "uint16";
    case SS_INT32: return "int32";
    case SS_UINT32: return "uint32";
    case SS_BOOLEAN: return "boolean";
    default: return nullptr;
  }
}

// ---- work vectors ----

inline constexpr WorkVectorData kCommonWorkVectors[kFirstPersistent] = {
    {SS_INT32, 1}, {SS_BOOLEAN, 1}, {SS_BOOLEAN, 1}, {SS_UINT8, 1}};

// Work vectors 0 to 3, then each persistent variable's value and its
// not-empty flag. The N variables must be listed in work-vector order.
template <size_t N>
constexpr std::array<WorkVectorData, kFirstPersistent + 2 * N> work_vectors_of(
    std::span<const PersistentData> persistents) {
  if (persistents.size() != N) throw "wrong number of persistent variables";
  std::array<WorkVectorData, kFirstPersistent + 2 * N> list{};
  for (int i = 0; i < kFirstPersistent; ++i) list[static_cast<size_t>(i)] = kCommonWorkVectors[i];
  for (size_t k = 0; k < N; ++k) {
    const PersistentData& p = persistents[k];
    if (p.value_index != kFirstPersistent + 2 * static_cast<int>(k)) throw "persistent variables out of work-vector order";
    list[static_cast<size_t>(p.value_index)] = {p.type, p.width};
    list[static_cast<size_t>(p.value_index) + 1] = {SS_BOOLEAN, 1};
  }
  return list;
}

// ---- snapshot items ----

constexpr SnapshotItem output_item(int output, int source_id) { return {SnapshotKind::output, output, source_id}; }
// The persistent variable whose value lies in work vector `value_index`.
constexpr SnapshotItem persistent_item(int value_index) {
  return {SnapshotKind::persistent, (value_index - kFirstPersistent) / 2, 0};
}
constexpr SnapshotItem activity_item() { return {SnapshotKind::activity, 0, 0}; }

// ---- encoded struct-array texts ----

inline constexpr size_t kElementsPerText = 10;
constexpr size_t texts_for(size_t elements) { return (elements + kElementsPerText - 1) / kElementsPerText; }

template <size_t Capacity>
struct EncodedText {
  char text[Capacity] = {};
};

// Appends to a fixed buffer, always leaving its last byte zero.
template <size_t Capacity>
struct TextWriter {
  EncodedText<Capacity>& out;
  size_t at = 0;
  constexpr void put(char c) {
    if (at + 1 >= Capacity) throw "encoded text too long";
    out.text[at++] = c;
  }
  constexpr void put(const char* s) {
    while (*s) put(*s++);
  }
  constexpr void put(long v) {
    if (v < 0) {
      put('-');
      v = -v;
    }
    char digits[20] = {};
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0) put(digits[--n]);
  }
};

// The texts of `count` elements, ten to a text: "100 S1x<n>" (or "100 S"
// for a text of one element), the field list, then the elements in braces.
template <size_t Texts, size_t Capacity, class Element>
constexpr std::array<EncodedText<Capacity>, Texts> encode_in_tens(size_t count, const char* fields, Element element) {
  if (texts_for(count) != Texts) throw "wrong number of texts";
  std::array<EncodedText<Capacity>, Texts> texts{};
  for (size_t t = 0; t < Texts; ++t) {
    TextWriter<Capacity> w{texts[t]};
    size_t first = t * kElementsPerText;
    size_t n = count - first < kElementsPerText ? count - first : kElementsPerText;
    w.put("100 S");
    if (n != 1) {
      w.put("1x");
      w.put(static_cast<long>(n));
    }
    w.put(fields);
    w.put('{');
    for (size_t i = first; i < first + n; ++i) {
      if (i != first) w.put(',');
      w.put('{');
      element(w, i);
      w.put('}');
    }
    w.put('}');
  }
  return texts;
}

inline constexpr size_t kWorkVectorTextCapacity = 512;
inline constexpr size_t kSnapshotTextCapacity = 2048;

// The work-vector list: only "type", "isComplex" and "size" are filled.
template <size_t Texts>
constexpr auto encode_work_vectors(std::span<const WorkVectorData> list) {
  return encode_in_tens<Texts, kWorkVectorTextCapacity>(
      list.size(), "'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'",
      [list](TextWriter<kWorkVectorTextCapacity>& w, size_t i) {
        if (!type_name(list[i].type)) throw "work vector of an unnamed type";
        w.put("T\"");
        w.put(type_name(list[i].type));
        w.put("\",,,,,,M[0],M[");
        if (list[i].width != 1) w.put(static_cast<long>(list[i].width));
        w.put(']');
      });
}

// "auxInfo" of a persistent variable: where its name stands, and in which
// library file when it is not the chart's own script.
template <size_t Capacity>
constexpr void put_declared_place(TextWriter<Capacity>& w, const ScriptPlace& place) {
  w.put(place.library_file ? "S'l','i','p'{{M1x2[" : "S'l','i'{{M1x2[");
  w.put(static_cast<long>(place.start));
  w.put(' ');
  w.put(static_cast<long>(place.end));
  w.put(place.library_file ? "],M[1],T\"" : "],M[0]");
  if (place.library_file) {
    w.put(place.library_file);
    w.put('"');
  }
  w.put("}}");
}

// The snapshot description's "varInfo": "type" 1 output, 4 persistent
// variable, 8 activity byte; "srcId"; "name"; "auxInfo".
template <size_t Texts>
constexpr auto encode_snapshot(std::span<const SnapshotItem> layout, std::span<const PortData> outputs,
                               std::span<const PersistentData> persistents, const char* activity_name) {
  return encode_in_tens<Texts, kSnapshotTextCapacity>(
      layout.size(), "'type','srcId','name','auxInfo'", [=](TextWriter<kSnapshotTextCapacity>& w, size_t i) {
        const SnapshotItem& item = layout[i];
        const auto ref = static_cast<size_t>(item.ref);
        const bool persistent = item.kind == SnapshotKind::persistent;
        w.put(item.kind == SnapshotKind::output ? "M[1],M[" : persistent ? "M[4],M[" : "M[8],M[");
        w.put(static_cast<long>(item.source_id));
        w.put("],T\"");
        w.put(item.kind == SnapshotKind::output ? outputs[ref].name : persistent ? persistents[ref].name : activity_name);
        w.put("\",");
        if (persistent) put_declared_place(w, persistents[ref].declared);
      });
}

inline constexpr size_t kTestpointTextCapacity = 128;

// The chart's one test point: its activity flag, by name and by path.
constexpr EncodedText<kTestpointTextCapacity> encode_testpoint(const char* activity_name) {
  EncodedText<kTestpointTextCapacity> text{};
  TextWriter<kTestpointTextCapacity> w{text};
  w.put("100 S'varName','path'{{T\"");
  w.put(activity_name);
  w.put("\",T\"");
  w.put(activity_name);
  w.put("\"}}");
  return text;
}

// The texts as the list of pointers that a definition holds.
template <size_t Texts, size_t Capacity>
constexpr std::array<const char*, Texts> text_list(const std::array<EncodedText<Capacity>, Texts>& texts) {
  std::array<const char*, Texts> list{};
  for (size_t i = 0; i < Texts; ++i) list[i] = texts[i].text;
  return list;
}

// What follows from a chart's stated data: the full work-vector list and
// the encoded texts, each in static storage so that a definition can
// point at it.
template <const ChartDefinition& Stated>
struct Derived {
  static constexpr auto work_vectors = work_vectors_of<Stated.persistents.size()>(Stated.persistents);
  static constexpr auto work_vector_texts = encode_work_vectors<texts_for(work_vectors.size())>(work_vectors);
  static constexpr auto work_vector_text_list = text_list(work_vector_texts);
  static constexpr auto snapshot_texts = encode_snapshot<texts_for(Stated.snapshot.size())>(
      Stated.snapshot, Stated.outputs, Stated.persistents, Stated.activity_name);
  static constexpr auto snapshot_text_list = text_list(snapshot_texts);
  static constexpr auto testpoint = encode_testpoint(Stated.activity_name);
};

// The chart's definition: its stated data with what follows from it.
template <const ChartDefinition& Stated>
constexpr ChartDefinition complete_definition() {
  using D = Derived<Stated>;
  ChartDefinition d = Stated;
  d.work_vectors = D::work_vectors;
  d.work_vector_texts = D::work_vector_text_list;
  d.snapshot_texts = D::snapshot_text_list;
  d.testpoint_text = D::testpoint.text;
  return d;
}

}  // namespace chart
