// The markers of a JPEG stream, which the JPEG reader walks before it decodes the stream.
#pragma once

#include <cstdint>
#include <span>

namespace host {

// The coding that a frame's marker names, or the DHP marker that starts a hierarchical stream:
// Huffman-coded baseline, extended or progressive, arithmetic-coded extended or progressive,
// lossless, or hierarchical.
enum class JpegCoding { kHuffman, kArithmetic, kLossless, kHierarchical };
JpegCoding jpegCoding(std::uint8_t marker);

// The most scans that a stream may hold. A decoder goes over the whole frame for each scan, so a
// file of many small scans takes time out of all proportion to its length: an 8192 x 8192 grey
// picture of 240 KB in 1,000 scans took 14 s, against 3 s in 14. Encoders write about ten, and the
// scan scripts of libjpeg's own tools hold at most 100.
inline constexpr int kMostJpegScans = 100;

// Refuses, in the demo's own words, a stream that stops before its end-of-image marker, that holds
// stray bytes where a segment should start, or any of whose quantisation or Huffman table segments
// is not exactly whole tables; a frame that gives two components one id. Refuses too a scan that
// names components other than its frame's, in their order, or that needs a table that no segment
// before it defines, a DC table whose values are no sizes, or a Huffman table whose codes fill the
// code space; scans out of the order of a progression, and more than kMostJpegScans; restart
// markers out of their order; four components of an Adobe colour transform of no known code; and
// a stream that ends before the DC values of each component are in.
void walkJpegStream(std::span<const std::uint8_t> bytes);

}  // namespace host
