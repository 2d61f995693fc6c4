// The tables of the largest pictures that the README and --help give, held against the sizes that
// the demo decodes, at every layout and scale; and so too their tables of the memory of a pixel,
// held against the demo's need.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/memory_need.h"
#include "command_line/options.h"
#include "decoding/frame_decoder.h"

namespace kelvarn::test {
namespace {

using Row = std::vector<std::string>;
using CellsOf = Row (*)(std::string_view line);

std::vector<std::string> linesOf(std::istream& text) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == text.npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "| a | b |" holds a and b.
Row markdownCells(std::string_view line) {
  Row cells;
  if (!line.starts_with('|')) return cells;
  for (std::size_t start = 1, bar; (bar = line.find('|', start)) != line.npos; start = bar + 1) {
    cells.push_back(trimmed(line.substr(start, bar - start)));
  }
  return cells;
}

// "  a b  c": cells apart by two spaces or more, here "a b" and "c".
Row spacedCells(std::string_view line) {
  Row cells;
  for (std::size_t start = line.find_first_not_of(' '); start != line.npos;) {
    const std::size_t gap = line.find("  ", start);
    cells.emplace_back(line.substr(start, gap - start));
    start = gap == line.npos ? gap : line.find_first_not_of(' ', gap);
  }
  return cells;
}

// The rows under the header row, up to the first line with no cells: of the first table, or of
// the first after a line that starts with `after`.
std::vector<Row> rowsUnder(const std::vector<std::string>& lines, const Row& header,
                           CellsOf cellsOf, std::string_view after = {}) {
  std::vector<Row> rows;
  const auto start =
      std::ranges::find_if(lines, [&](const std::string& each) { return each.starts_with(after); });
  auto line = std::find_if(start, lines.end(),
                           [&](const std::string& each) { return cellsOf(each) == header; });
  if (line == lines.end()) {
    ADD_FAILURE() << "no table";
    return rows;
  }
  while (++line != lines.end() && !cellsOf(*line).empty()) rows.push_back(cellsOf(*line));
  return rows;
}

// The runs of digits, so that "0, 1" holds 0 and 1.
std::vector<int> numbersIn(std::string_view text) {
  std::vector<int> numbers;
  bool inNumber = false;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !inNumber) numbers.push_back(0);
    if (digit) numbers.back() = numbers.back() * 10 + (c - '0');
    inNumber = digit;
  }
  return numbers;
}

// "65,488 × 65,496" and "65488 x 65496" both hold 65488 and 65496.
std::vector<int> sizeIn(std::string text) {
  std::erase(text, ',');
  return numbersIn(text);
}

// Each layout once, in a row that names it among others that give the same sizes, as "0, 1".
void expectLargestPictures(const std::vector<Row>& rows) {
  std::array<int, kBlockLayouts> rowsOfLayout{};
  for (const Row& row : rows) {
    ASSERT_EQ(row.size(), 1u + kDecodeScales) << testing::PrintToString(row);
    for (const int layout : numbersIn(row[0])) {
      ASSERT_LT(layout, kBlockLayouts) << row[0];
      ++rowsOfLayout[layout];
      for (int scale = 0; scale < kDecodeScales; ++scale) {
        const ImageSize largest = host::largestPicture(layout, scale);
        EXPECT_EQ(sizeIn(row[1 + scale]), (std::vector{largest.width, largest.height}))
            << "layout " << layout << ", scale " << scale << ": " << row[1 + scale];
      }
    }
  }
  EXPECT_EQ(rowsOfLayout, (std::array{1, 1, 1, 1}));
}

// Each layout in a row of its own, with the bytes of a pixel at each scale.
void expectBytesPerPixel(const std::vector<Row>& rows) {
  ASSERT_EQ(rows.size(), std::size_t{kBlockLayouts});
  for (int layout = 0; layout < kBlockLayouts; ++layout) {
    const Row& row = rows[layout];
    ASSERT_EQ(row.size(), 1u + kDecodeScales) << testing::PrintToString(row);
    EXPECT_EQ(numbersIn(row[0]), std::vector{layout});
    for (int scale = 0; scale < kDecodeScales; ++scale) {
      EXPECT_EQ(numbersIn(row[1 + scale]), std::vector{host::bytesPerPixel(layout, scale)})
          << "layout " << layout << ", scale " << scale << ": " << row[1 + scale];
    }
  }
}

// The README's table after a line that starts with `after`, less the row below its header that
// makes it one.
std::vector<Row> readmeTable(std::string_view after) {
  std::ifstream readme(KELVARN_README);
  EXPECT_TRUE(readme) << KELVARN_README;
  std::vector<Row> rows =
      rowsUnder(linesOf(readme), {"Layout", "Scale 0", "Scale 1", "Scale 2", "Scale 3"},
                markdownCells, after);
  if (rows.empty()) return rows;
  for (const std::string& cell : rows[0])
    EXPECT_TRUE(!cell.empty() && cell.find_first_not_of("-:") == cell.npos) << cell;
  rows.erase(rows.begin());
  return rows;
}

std::vector<Row> helpTable(std::string_view after) {
  std::istringstream help(host::usage());
  return rowsUnder(linesOf(help), {"layout", "scale 0", "scale 1", "scale 2", "scale 3"},
                   spacedCells, after);
}

TEST(LargestPictures, AreThoseTheReadmeGives) {
  const std::vector<Row> rows = readmeTable("### The largest pictures");
  ASSERT_FALSE(rows.empty());
  expectLargestPictures(rows);
}

TEST(LargestPictures, AreThoseTheHelpGives) { expectLargestPictures(helpTable("The largest")); }

TEST(BytesPerPixel, AreThoseTheReadmeGives) { expectBytesPerPixel(readmeTable("### Memory")); }

TEST(BytesPerPixel, AreThoseTheHelpGives) { expectBytesPerPixel(helpTable("The memory")); }

}  // namespace
}  // namespace kelvarn::test
