// Model files: a bad one is refused before anything runs, with a message
// that names the file, the entry and what is wrong; a good one runs as the
// blocks it describes would run through pipes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/model_file.h"
#include "tests/support/run_process.h"
#include "tests/support/telemetry.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process on model files saved in a scratch folder, and calls
// the model reader directly for what a run doesn't show. The JSON is put together from the shared
// fragments below, saved with write(), and judged by exit status, error text and the sink it
// leaves. A bad model must fail without creating its sink. A good one must give the same bits as
// its two charts run one after the other with the block command.
class ModelFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the folder's name, so TearDown has to remove it, or a sink left by one test would
    // still be there for the next.
    dir_ = fs::temp_directory_path() / ("brimlow-models-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // child process opens the returned path.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// A model of the link path with one part replaced, to make it wrong.
std::string link_model(const std::string& blocks, const std::string& connections, const std::string& sources,
                       const std::string& extra = "") {
  // `extra` lands straight after the opening brace, so it must bring its own trailing comma, as
  // `"step": 3, ` does. SINK stands for a path that a test which runs the model has to put in.
  return "{" + extra + "\"blocks\": [" + blocks + "], \"connections\": [" + connections + "], \"sources\": [" + sources +
         "], \"sinks\": [{\"from\": \"decoder.frameOut\", \"file\": \"SINK\"}]}";
}

// The order counts: the assembler is blocks[0] and the decoder blocks[1], so a block that a case
// appends is blocks[2], and the expected messages quote these indexes.
const std::string kBlocks =
    R"({"name": "assembler", "machine": "Brimlow", "chart": 6}, {"name": "decoder", "machine": "Brimlow", "chart": 5})";
const std::string kLink = R"({"from": "assembler.frameOut", "to": "decoder.frameIn"})";
const std::string kCapture = R"({"to": "assembler.dataIn", "file": "capture.bin"})";

struct BadModel {
  const char* name;
  std::string text;
  const char* message;  // what the refusal says after the file's name
};

TEST_F(ModelFile, ABadModelIsRefusedWithWhatIsWrongAndNothingRuns) {
  // Two blocks whose outputs feed each other in the loop case; the valid link beside them must not
  // appear in the loop that the message lists.
  const std::string encoders =
      R"({"name": "a", "machine": "Brimlow", "chart": 7}, {"name": "b", "machine": "Brimlow", "chart": 7})";
  // Cases with a single block 'x' also leave the sink naming a decoder that isn't there, so they
  // need the block's own fault to be the one reported. In the case without an end, the source goes
  // on with zeros and no step count is given, so nothing would stop the run.
  const BadModel cases[] = {
      {"not json", "{\"blocks\": [", "not valid JSON"},
      {"number beyond a double", "{\"steps\": 1e400}", "not valid JSON"},
      {"unknown chart", link_model(kBlocks + R"(, {"name": "x", "machine": "Brimlow", "chart": 9})", kLink, kCapture),
       "blocks[2] ('x'): the module holds no chart Brimlow 9; its charts are Brimlow 5, 6, 7 and Marrowfield 2"},
      {"chart not whole", link_model(R"({"name": "x", "machine": "Brimlow", "chart": 5.9})", "", ""),
       "blocks[0] ('x'): the module holds no chart Brimlow 5.9"},
      {"no such port", link_model(kBlocks, R"({"from": "assembler.frameOut", "to": "decoder.frameIm"})", kCapture),
       "connections[0]: block 'decoder' (Brimlow 5) has no input port 'frameIm'; its inputs are frameIn"},
      {"no such block", link_model(kBlocks, R"({"from": "assembler.frameOut", "to": "decoder2.frameIn"})", kCapture),
       "connections[0]: no block is named 'decoder2'"},
      {"type differs",
       link_model(kBlocks + R"(, {"name": "enc", "machine": "Brimlow", "chart": 7})",
                  kLink + R"(, {"from": "assembler.frameOut", "to": "enc.frameIn"})", kCapture),
       "connections[1]: 'assembler.frameOut' gives 80 uint8 but 'enc.frameIn' takes 33 double"},
      {"unconnected input", link_model(kBlocks, "", kCapture),
       "blocks[1] ('decoder'): input port 'frameIn' is neither connected nor fed by a source"},
      {"two writers", link_model(kBlocks, kLink, kCapture + R"(, {"to": "decoder.frameIn", "file": "x.bin"})"),
       "sources[1]: input port 'decoder.frameIn' already has a writer, connections[0]"},
      {"loop", link_model(encoders + ", " + kBlocks,
                          kLink + R"(, {"from": "a.frameOut", "to": "b.frameIn"}, {"from": "b.frameOut", "to": "a.frameIn"})",
                          kCapture),
       "connections: a loop of direct-feedthrough blocks (a, b)"},
      {"typing slip", link_model(R"({"name": "x", "machine": "Brimlow", "chrat": 5})", "", ""),
       "blocks[0] needs 'chart'"},
      {"unknown field", link_model(kBlocks, kLink, kCapture, "\"step\": 3, "),
       "the model has no field 'step'"},
      {"no end", link_model(kBlocks, kLink, R"({"to": "assembler.dataIn", "file": "c.bin", "at_end": "zeros"})"),
       "steps: the run has no end"},
      {"same name", link_model(kBlocks + R"(, {"name": "decoder", "machine": "Brimlow", "chart": 5})", kLink, kCapture),
       "blocks[2] ('decoder'): another block has the same name"},
      {"bad format", link_model(kBlocks, kLink, R"({"to": "assembler.dataIn", "file": "c.bin", "format": "xml"})"),
       "sources[0] has format 'xml'; a format is \"raw\" or \"csv\""},
      {"port without block", link_model(kBlocks, R"({"from": "assembler", "to": "decoder.frameIn"})", kCapture),
       "connections[0] names port 'assembler'; a port is named BLOCK.PORT"},
  };
  for (const BadModel& c : cases) {
    std::string text = c.text;
    size_t sink = text.find("SINK");
    // The 4 is the length of SINK. The first two cases hold no SINK, and replace() at npos would
    // throw, hence the check.
    if (sink != std::string::npos) text.replace(sink, 4, path("written.bin"));
    std::string file = write("bad.json", text);
    auto r = run_process({brimlow(), "run", file});
    EXPECT_NE(r.status, 0) << c.name;
    // The message must follow the file's path and a colon directly, but text may come after it, so
    // a case can give just the start of a long refusal.
    EXPECT_NE(r.err.find(file + ": " + c.message), std::string::npos) << c.name << ": " << r.err;
    // All cases share this sink path, so one that wrote it would make the later cases fail here
    // too.
    EXPECT_FALSE(fs::exists(path("written.bin"))) << c.name << ": a refused model wrote its sink";
    EXPECT_EQ(r.out, "") << c.name;
  }
}

// Five stray bytes come first and one more after every third frame, so frames start at shifting
// offsets within the 83-byte records and the assembler has to find each header.
std::string capture(int frames) {
  std::string s(5, '\x11');
  for (int k = 0; k < frames; ++k) {
    s += "\xAB\xAB\xAA";
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    s.append(reinterpret_cast<const char*>(p.data()), p.size());
    if (k % 3 == 2) s += "\x5A";
  }
  // Integer division keeps whole records only. With 80-byte payloads, capture(30) builds 5 + 30 *
  // 83 + 10 = 2505 bytes and keeps 2490, which cuts the last frame short.
  return s.substr(0, s.size() / 83 * 83);
}

// Every value of a csv text behind its header row and the step and time
// that lead each record, as its bits.
std::vector<uint64_t> csv_bits(const std::string& text) {
  // Bits are compared instead of doubles, so 0 and -0 differ and equal NaNs match. The csv must
  // therefore carry enough digits for stod to give back the exact value.
  std::vector<uint64_t> bits;
  std::istringstream lines(text);
  std::string line, value;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    for (int column = 0; std::getline(fields, value, ','); ++column)
      if (column >= 2) bits.push_back(std::bit_cast<uint64_t>(std::stod(value)));
  }
  return bits;
}

TEST_F(ModelFile, TheLinkPathAsAModelGivesThePipesFrames) {
  std::string bytes = capture(30);
  write("capture.bin", bytes);
  // Written out here because the sink of link_model() has no format field, and this one needs csv.
  std::string model = write("link.json", "{\"blocks\": [" + kBlocks + "], \"connections\": [" + kLink +
                                             "], \"sources\": [" + kCapture +
                                             "], \"sinks\": [{\"from\": \"decoder.frameOut\", \"file\": \"" +
                                             path("values.csv") + "\", \"format\": \"csv\"}]}");
  auto r = run_process({brimlow(), "run", model});
  ASSERT_EQ(r.status, 0) << r.err;

  auto assembled = run_process({brimlow(), "block", "Brimlow", "6"}, bytes);
  auto decoded = run_process({brimlow(), "block", "Brimlow", "5"}, assembled.out);
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  // The block command puts out raw 8-byte doubles; they are copied as integers to match what
  // csv_bits() returns.
  std::vector<uint64_t> piped(decoded.out.size() / 8);
  std::memcpy(piped.data(), decoded.out.data(), piped.size() * 8);

  std::ifstream values(path("values.csv"));
  std::string csv((std::istreambuf_iterator<char>(values)), {});
  EXPECT_EQ(csv_bits(csv), piped);
  // Ten values for each 83-byte record: 2490 / 83 * 10 = 300. Without this, two empty results
  // would pass as equal.
  EXPECT_EQ(piped.size(), bytes.size() / 83 * 10);
}

TEST_F(ModelFile, InputsAreFoundFromTheModelsFolder) {
  write("capture.bin", capture(4));
  // SINK stays as it is, since this model is only read and never run.
  std::string model = write("m.json", link_model(kBlocks, kLink, kCapture));
  sim::Model m = sim::read_model_file(model);
  // The model says just capture.bin; the reader must return it joined to the folder of the model
  // file, not to the working folder.
  EXPECT_EQ(m.sources.at(0).file, path("capture.bin"));
  EXPECT_EQ(m.blocks.at(1).path, "Model/decoder");
  EXPECT_THROW(sim::read_model_file(path("missing.json")), sim::ModelError);
  // A folder given as the model must raise the same error type as a missing file.
  EXPECT_THROW(sim::read_model_file(dir_.string()), sim::ModelError);
}

TEST(DefaultModel, RunsAsAModelFile) {
  // Needs no scratch folder: the model comes from the source tree and its sinks are looked for in
  // the standard output.
  auto r = run_process({brimlow(), "run", std::string(BRIMLOW_SOURCE_DIR) + "/models/default.json", "--steps", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first step puts out zeros; the second the first frame: time 0, 44.7, -93.12, 350, ...
  EXPECT_NE(r.out.find("# sink values: decoder.frameOut\nstep,time,frameOut_1,frameOut_2,"), std::string::npos)
      << r.out;
  // Starting at frameOut_10 pins the header's end, so a row is step, time and ten values: step 1
  // at time 0 is all zeros, and step 2 at 0.1 begins the first frame.
  EXPECT_NE(r.out.find("frameOut_10\n1,0,0,0,0,0,0,0,0,0,0,0\n2,0.1,0,44.7,-93.12,350,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("# sink towers: sensor.CellID1"), std::string::npos);
}

}  // namespace
