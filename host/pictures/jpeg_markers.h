// The markers of a JPEG stream, which both builds' readers walk.
#pragma once

#include <cstdint>
#include <span>

namespace host {

// The coding that a frame's marker names, or the DHP marker that starts a hierarchical stream:
// Huffman-coded baseline, extended or progressive, arithmetic-coded extended or progressive,
// lossless, or hierarchical.
enum class JpegCoding { kHuffman, kArithmetic, kLossless, kHierarchical };
JpegCoding jpegCoding(std::uint8_t marker);
// "Huffman-coded", "arithmetic-coded", "lossless" or "hierarchical".
const char* nameOf(JpegCoding coding);

// Refuses a stream that stops before its end-of-image marker, that holds stray bytes where a
// segment should start, or any of whose quantisation or Huffman table segments is not exactly
// whole tables.
void walkJpegStream(std::span<const std::uint8_t> bytes);

}  // namespace host
