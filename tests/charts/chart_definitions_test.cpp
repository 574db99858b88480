// Each chart's definition writes the encoded texts that the run-time
// decodes (its work-vector list, snapshot description and test point) from
// its own constants; they must come out as the charts' texts, character for
// character. The lookup finds each chart by machine and chart file number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/common/chart_definitions.h"

namespace {

// Holds four chart definitions to literal copies of their encoded texts, and checks the lookup
// that returns a definition. Each table row pairs a definition's address with the texts expected
// of it. The first test walks the rows, copying the definition's lists into strings so that they
// compare by content. The second test does not use the table: it has its own list of machines and
// numbers, so a new chart needs an entry in both places.
struct Texts {
  const chart::ChartDefinition* def;
  // Pieces in the order the definition lists them; a long list is split over several texts.
  std::vector<std::string> work_vectors, snapshot;
  std::string testpoint;
};

// The elements are C string pointers, and comparing those would compare addresses. The range
// constructor builds a std::string from each, and an empty span gives an empty vector.
std::vector<std::string> texts_of(std::span<const char* const> texts) { return {texts.begin(), texts.end()}; }

// No piece here holds more than ten records, and the number after S1x must equal the records that
// follow. Chart 6 has 16 work vectors, written as S1x10 and then S1x6. Chart c2 has 21 snapshot
// records, written as S1x10, S1x10 and a last piece of one record, whose header is a plain S
// without a size. When a record is added or removed, the header count changes with it, and records
// may move to the next piece.
const Texts kCharts[] = {
    {&chart::c5::kDefinition,
     {"100 S1x4'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]}}"},
     {"100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[8],M[0],T\"is_active_c5_Brimlow\",}}"},
     "100 S'varName','path'{{T\"is_active_c5_Brimlow\",T\"is_active_c5_Brimlow\"}}"},
    {&chart::c6::kDefinition,
     {"100 S1x10'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[80]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[80]},{T\"boolean\",,,,,,M[0],M[]},{T\"double\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]}}",
      "100 S1x6'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"double\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"double\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[200]},{T\"boolean\",,,,,,M[0],M[]}}"},
     {"100 S1x8'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[4],M[0],T\"buffer\",S'l','i'{{M1x2[358 364],M[0]}}},{M[4],M[0],T\"count\",S'l','i'{{M1x2[289 294],M[0]}}},{M[4],M[0],T\"countBuffer\",S'l','i'{{M1x2[333 344],M[0]}}},{M[4],M[0],T\"countHeader\",S'l','i'{{M1x2[308 319],M[0]}}},{M[4],M[0],T\"frame\",S'l','i'{{M1x2[247 252],M[0]}}},{M[4],M[0],T\"lastFrame\",S'l','i'{{M1x2[266 275],M[0]}}},{M[8],M[0],T\"is_active_c6_Brimlow\",}}"},
     "100 S'varName','path'{{T\"is_active_c6_Brimlow\",T\"is_active_c6_Brimlow\"}}"},
    {&chart::c7::kDefinition,
     {"100 S1x4'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]}}"},
     {"100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[8],M[0],T\"is_active_c7_Brimlow\",}}"},
     "100 S'varName','path'{{T\"is_active_c7_Brimlow\",T\"is_active_c7_Brimlow\"}}"},
    {&chart::c2::kDefinition,
     {"100 S1x10'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[2]},{T\"boolean\",,,,,,M[0],M[]}}",
      "100 S1x6'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"uint32\",,,,,,M[0],M[625]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[2]},{T\"boolean\",,,,,,M[0],M[]}}"},
     {"100 S1x10'type','srcId','name','auxInfo'{{M[1],M[5],T\"CellID1\",},{M[1],M[8],T\"CellID2\",},{M[1],M[9],T\"CellID3\",},{M[1],M[10],T\"CellID4\",},{M[1],M[11],T\"CellID5\",},{M[1],M[12],T\"CellID6\",},{M[1],M[13],T\"CellID7\",},{M[1],M[14],T\"TA1\",},{M[1],M[15],T\"TA2\",},{M[1],M[16],T\"TA3\",}}",
      "100 S1x10'type','srcId','name','auxInfo'{{M[1],M[17],T\"TA4\",},{M[1],M[18],T\"TA5\",},{M[1],M[19],T\"TA6\",},{M[1],M[20],T\"TA7\",},{M[4],M[0],T\"method\",S'l','i','p'{{M1x2[512 518],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand.m\"}}},{M[4],M[0],T\"method\",S'l','i','p'{{M1x2[638 644],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_randn.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[165 170],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_mcg16807_stateful.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[166 171],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_mt19937ar_stateful.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[165 170],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_shr3cong_stateful.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[645 650],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_randn.m\"}}}}",
      "100 S'type','srcId','name','auxInfo'{{M[8],M[0],T\"is_active_c2_Marrowfield\",}}"},
     "100 S'varName','path'{{T\"is_active_c2_Marrowfield\",T\"is_active_c2_Marrowfield\"}}"},
};

// The vectors must agree in length and order as well as in characters, so chart 6's 16 records
// split as nine and seven would fail although no record is lost.
TEST(ChartDefinitions, WriteTheChartsEncodedTexts) {
  for (const Texts& t : kCharts) {
    // The same three expectations serve every row, so the trace names the dispatcher of the chart
    // that failed.
    SCOPED_TRACE(t.def->dispatcher_name);
    EXPECT_EQ(texts_of(t.def->work_vector_texts), t.work_vectors);
    EXPECT_EQ(texts_of(t.def->snapshot_texts), t.snapshot);
    // The std::string on the right makes this a comparison of characters, so this single text
    // needs no copy first.
    EXPECT_EQ(t.def->testpoint_text, t.testpoint);
  }
}

TEST(ChartDefinitions, AreFoundByMachineAndChartFileNumber) {
  struct Lookup {
    const char* machine;
    int chart;
    // Null where the lookup must find nothing.
    const chart::ChartDefinition* found;
  };
  // The null rows each break one part of the key: a chart number that belongs to the other
  // machine, a name in the wrong case, and a longer name that merely starts with a known one. The
  // name must therefore match whole and case for case.
  const Lookup lookups[] = {{"Brimlow", 5, &chart::c5::kDefinition},    {"Brimlow", 6, &chart::c6::kDefinition},
                            {"Brimlow", 7, &chart::c7::kDefinition},    {"Marrowfield", 2, &chart::c2::kDefinition},
                            {"Brimlow", 2, nullptr},                    {"Marrowfield", 5, nullptr},
                            {"brimlow", 5, nullptr},                    {"Brimlow5", 5, nullptr}};
  // Compares addresses, so the lookup must return the definition object itself and not an equal
  // copy.
  for (const Lookup& l : lookups) EXPECT_EQ(chart::find_definition(l.machine, l.chart), l.found) << l.machine << l.chart;
  // Compiles only while the lookup can be evaluated as a constant expression, which rules out a
  // run-time table or a call to a function that is not constexpr.
  static_assert(chart::find_definition("Brimlow", 6) == &chart::c6::kDefinition, "the lookup is a constant");
}

}  // namespace
