// Writes of a file's bytes that the host fails on demand: every place the
// product writes, flushes, syncs or renames a file asks first, so a failing
// write takes the same road as a disk that is full.
#pragma once

namespace sim {

// True when the host fails this write; errno then says the disk is full.
bool write_fails();

}  // namespace sim
