// Block sizes of TextBuffer. They decide when a block is re-allocated, so callers that build
// texts of known sizes (paths, command lines, section names) rely on them.
#pragma once

namespace text {

constexpr int kFirstBlock = 256;     // what a default-constructed buffer reserves
constexpr int kSmallestBlock = 256;  // Allocate never takes less
constexpr int kGrowthSlack = 64;     // a growing re-allocation adds this to the size asked
constexpr int kCopySlack = 256;      // copying a text in reserves its length plus this
constexpr int kAppendSlack = 2;      // appending reserves the joined length plus this
constexpr int kSpareRoomKept = 64;   // shrinking leaves this much behind the terminator

// The largest size asked of the memory service: sizes and slacks stay in signed 32 bits.
constexpr int kLargestBlock = 0x7FFFFFFF - 0x1000;

}  // namespace text
