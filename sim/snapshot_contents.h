// What a snapshot file holds (sim/snapshot_file.h gives its format), read
// for people to see, without loading it into a block: the chart it is of,
// its checksum, every element with its name, kind, class, size and value,
// and any other field the file carries (such as input bytes read but not
// yet consumed by a step).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct SnapshotContentsElement {
  std::string name;         // as the file's own description names it
  std::string kind;         // "output", "persistent" or "activity"
  std::string declared_in;  // the library script that declares a persistent variable; empty for the chart's own
  nlohmann::ordered_json value;  // class, size and every value (sim/json_value.h)
};

struct SnapshotContents {
  std::string path;
  std::string machine;
  double chart = 0;
  nlohmann::ordered_json checksum;  // the four numbers, as the file holds them
  std::vector<SnapshotContentsElement> elements;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> other_fields;  // by name, in the file's order
};

// The field that holds input bytes read but not consumed by a whole step.
inline constexpr const char* kPendingInputField = "pending_input";

// Throws SnapshotFileError naming the file and what is missing or wrong.
SnapshotContents read_snapshot_contents(const std::string& path);

nlohmann::ordered_json to_json(const SnapshotContents& contents);

}  // namespace sim
