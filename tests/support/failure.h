// What a test of a refusal needs: the words of it.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvarn::test {

// The words of the std::runtime_error that `work` throws, or "" where it throws none.
template <class Work>
std::string failureOf(Work work) {
  try {
    work();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

}  // namespace kelvarn::test
