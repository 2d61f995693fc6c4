// The markers of a JPEG stream, which both builds' readers walk.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pictures/jpeg_colours.h"

namespace host {

// The coding that a frame's marker names, or the DHP marker that starts a hierarchical stream:
// Huffman-coded baseline, extended or progressive, arithmetic-coded extended or progressive,
// lossless, or hierarchical.
enum class JpegCoding { kHuffman, kArithmetic, kLossless, kHierarchical };
JpegCoding jpegCoding(std::uint8_t marker);
// "Huffman-coded", "arithmetic-coded", "lossless" or "hierarchical".
const char* nameOf(JpegCoding coding);

// The 64 values of a quantisation table, in zigzag order.
using JpegQuantisation = std::array<std::uint16_t, 64>;

// What a decoder needs to know of a whole stream: a sequential Huffman-coded frame takes the
// standard Huffman tables of JPEG in place of its DC and AC tables 0 and 1 that no segment defines
// before its first scan, as Motion-JPEG frames are stored.
//
// Where stb_image would read the stream otherwise than libjpeg-turbo, it tells what differs, so
// that a copy can be made that stb_image reads alike.
struct JpegStream {
  std::size_t firstScan;        // where the first scan header's marker stands
  std::uint8_t standardTables;  // bit 2 x class + id of each table taken, class 0 DC and 1 AC
  // As libjpeg-turbo takes them, which both builds give, and as stb_image would.
  JpegColours colours, stbColours;
  std::vector<JpegSegment> stbColourSegments;  // the JFIF and Adobe segments that stb_image finds
  // In a frame whose ids are 'R', 'G' and 'B', where the first component's id stands: in the frame
  // header and in each scan header that holds it.
  std::vector<std::size_t> firstIdAt;
  std::size_t frame, end;  // where the frame header's marker and the end-of-image marker stand
  // Of each component, its quantisation table as its first scan found it, where a progressive
  // frame's are not all as the stream defines them last, with which stb_image dequantises them.
  std::vector<JpegQuantisation> firstScanTables;
};

// The most scans that a stream may hold. A decoder goes over the whole frame for each scan, so a
// file of many small scans takes time out of all proportion to its length: an 8192 x 8192 grey
// picture of 240 KB in 1,000 scans took 14 s, against 3 s in 14. Encoders write about ten, and the
// scan scripts of libjpeg's own tools hold at most 100.
inline constexpr int kMostJpegScans = 100;

// Refuses a stream that stops before its end-of-image marker, that holds stray bytes where a
// segment should start, or any of whose quantisation or Huffman table segments is not exactly
// whole tables; a frame that gives two components one id. Refuses too a scan that names
// components other than its frame's, in their order, or that needs a table that no segment before
// it defines, a DC table whose values are no sizes, or a Huffman table whose codes fill the code
// space; scans out of the order of a progression, and more than kMostJpegScans; restart markers
// out of their order; four components of an Adobe colour transform of no known code; and a
// stream that ends before the DC values of each component are in.
JpegStream walkJpegStream(std::span<const std::uint8_t> bytes);

}  // namespace host
