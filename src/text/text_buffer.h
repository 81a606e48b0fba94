// TextBuffer: the library's dynamic text of 8-bit characters in the ANSI code page (double-byte
// characters included), kept in one block of movable global memory that stays locked for as long
// as the buffer owns it. Positions, counts and search results are byte offsets; -1 means not
// found. Operations that return the buffer itself drop the result code of what they call.
//
// Every operation is virtual, in a fixed order, and the operations call one another through the
// object's own table. Three operations stand in two entries each (the const and non-const forms
// of GetLength, CharAt and SetFrom); both entries of a pair behave identically. No caller fixes
// that order or the pairs: the class's contract does, which defines its operations as this one
// table, entry by entry, pairs included. Nothing outside the library reaches the table (the DLL
// exports its twelve functions and no class), and every call inside names its operation, so the
// order changes no behaviour. (The compilers of this project emit 58 entries for the 57
// operations: the virtual destructor takes two, its complete and its deleting form.) Outside
// src/text the library uses few of them, each for one call's short life: the start reads the
// manager's path through LockBuffer(512) and UnlockBuffer(-1) and hands its Text() on, builds
// the command line with AppendText and gives the process its own block by Length() and
// LockBuffer(Length() + 1), then UnlockBuffer(-1); the USB switch assembles its section name
// with AssignText, Append, Length and Text; with construction and destruction. The rest serve
// one another or no caller. So for the library's own texts a char[512] would do: the path's read
// is bounded at 512 bytes, terminator included (kPathBufferSize), and the command line and the
// section name stay under 32; what keeps the class, its movable block and its table is that
// contract, and changing it is a change of the contract, not a refactoring.
#pragma once

#include <windows.h>

#include <cstdarg>

// Result codes of the class.
enum TextResult : int {
  kTextOk = 0,
  kTextNoMemory = -501,  // the block cannot be allocated or re-allocated
  kTextNoLock = -502,    // a block cannot be locked: a new one, or one locked again after growing
};

// The one empty text shared by every buffer without a block. Never written.
extern const char EmptyText[1];

class TextBuffer {
 public:
  TextBuffer();                         // Reserve(256)
  TextBuffer(const TextBuffer& other);  // SetFrom(other); module is not copied
  explicit TextBuffer(const char* s);   // SetText(s)
  explicit TextBuffer(int size);        // Allocate(size)

  // Storage and assignment.
  virtual ~TextBuffer();        // Destroy
  virtual int Reserve(int n);   // 0, kTextNoMemory, or kTextNoLock when the block lost its address
  virtual int Allocate(int n);  // replaces a block the buffer holds; on failure it is kept
  virtual int SetText(const char* s);
  virtual int SetFrom(const TextBuffer& other);
  virtual int SetFrom(TextBuffer& other);
  virtual int Release(int flag);
  // Resize: 0, kTextNoMemory (also for n below 1), or kTextNoLock when the block lost its
  // address; a text longer than n - 1 bytes is cut to keep its terminator inside the block.
  virtual int Resize(int n);
  virtual int AppendText(const char* s);
  virtual int SetJoined(const char* a, const char* b);
  virtual void FormatList(const char* format, va_list arguments);
  virtual int Length() const;
  virtual int GetLength() const;
  virtual char CharAt(int index) const;
  virtual char CharAt(int index);
  virtual int SetCharAt(int index, char ch);
  virtual TextBuffer Middle(int start, int count) const;
  virtual HMODULE GetModule() const;
  virtual void SetModule(HMODULE handle);
  virtual int GetLength();

  // Direct writing: LockBuffer(n), write at most n bytes (terminator included) at the pointer,
  // then UnlockBuffer(-1), or UnlockBuffer(k) to keep the first k characters.
  // LockBuffer(n) and Fit(n) return null when n is above 0 and the block cannot be made to hold
  // n bytes (no memory, or no locked address): a caller must check the pointer before writing.
  // With n of 0 or less they never grow the block, and the pointer must not be written.
  // A negative n other than -1 is taken as -1 by Fit: it never cuts before the text.
  virtual char* LockBuffer(int n);
  virtual void UnlockBuffer(int n);
  virtual char* Fit(int n);
  virtual void NoOp();
  virtual TextBuffer Head(int count) const;
  virtual TextBuffer Tail(int count) const;
  virtual TextBuffer& SetChar(char ch);
  virtual TextBuffer& Assign(const TextBuffer& other);
  virtual TextBuffer& AssignText(const char* s);
  virtual TextBuffer& AppendChar(char ch);
  virtual TextBuffer& Append(const char* s);
  virtual TextBuffer& AppendBuffer(const TextBuffer& other);

  // Comparing, searching, trimming, extracting.
  virtual int CompareBuffer(const TextBuffer& other) const;
  virtual int Compare(const char* s) const;
  virtual int CompareIgnoreCase(const char* s) const;
  virtual TextBuffer HeadWhileIn(const char* set) const;
  virtual TextBuffer HeadUntilAny(const char* set) const;
  virtual void ToUpper();
  virtual void ToLower();
  virtual void Reverse();
  virtual void TrimTrailingSpace();
  virtual void TrimTrailingChar(char c);
  virtual void TrimTrailingAny(const char* set);
  virtual void TrimLeadingAny(const char* set);
  virtual void TrimLeadingChar(char c);
  virtual void TrimLeadingSpace();
  virtual TextBuffer SplitFirstWord();
  virtual int FindText(const char* s) const;
  virtual int FindChar(char c) const;
  virtual int FindBuffer(const TextBuffer& other) const;
  virtual int FindCharAgain(char c) const;
  virtual int FindBufferAgain(const TextBuffer& other) const;
  virtual int FindLastChar(char c) const;
  virtual int FindAnyOf(const char* set) const;

  // Resource text and the rest.
  virtual int LoadResourceText(UINT id);
  virtual int IsEmpty() const;
  virtual int Clear();

  // The text, never null.
  const char* Text() const;

  // Size in bytes of the current block; 0 without a block.
  int Capacity() const { return capacity; }

 private:
  // True when the block holds at least n bytes at a locked address.
  bool Holds(int n) const { return capacity >= n && capacity != 0 && text != nullptr; }
  // True when p points into this buffer's block, so that a reservation may move it.
  bool InBlock(const char* p) const;
  // Copies len bytes of s and a terminator to the start of the block, reserving len plus the
  // copy slack when the block is too small. s may lie inside the block.
  int CopyIn(const char* s, int len);
  // Writes a terminator into the last byte of the locked block when the text has none inside it.
  void KeepTerminator();
  // Gives the block back; false when the memory service refused to free it.
  bool GiveBack();
  // Re-allocates the block to size bytes with flags and locks it again, whatever the outcome:
  // kTextNoMemory keeps the old block, kTextNoLock leaves text null.
  int Reallocate(int size, UINT flags);

  // Copies between buffers go through Assign, AssignText and SetFrom, which report nothing;
  // an implicit assignment would hide that choice.
  TextBuffer& operator=(const TextBuffer&) = delete;

  // The vtable pointer is the first field (table); these follow in this order.
  int capacity;    // size of the block as last requested; 0 without a block
  char* text;      // locked address of the block, or EmptyText without one
  HGLOBAL memory;  // the block; null without one
  HMODULE module;  // module for LoadResourceText; 0 stands for the library's own
};
