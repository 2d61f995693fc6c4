// A fuzzer input is a record, any value of which will do, and then any number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

// Calls run(record, bytes) if the input holds a whole record.
template <class Record, class Run>
int runRecord(const std::uint8_t* data, std::size_t size, Run run) {
  Record record;
  if (size < sizeof record) return 0;
  std::memcpy(&record, data, sizeof record);
  run(record, Bytes(data + sizeof record, size - sizeof record));
  return 0;
}

template <class Record>
bool writeRecord(const std::filesystem::path& path, const Record& record, Bytes bytes = {}) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(&record), sizeof record);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
  return file.flush().good();
}

}  // namespace fuzz
