// What the test doubles of the platform seams share. A double puts a table of its own in place
// of a seam's calls for its lifetime and puts back the table it replaced when it goes. It counts
// every call by its kind, and a call goes on to the replaced table unless the test had it
// refused; what a refused call returns, and what else the double tracks, each double says.
//
// A seam is a table of plain functions, so the functions of a double reach it through Active():
// one double per seam at a time, called from one thread.
#pragma once

#include <windows.h>

#include <climits>
#include <map>
#include <vector>

#include "failure.h"

namespace test_support {

// Double: the derived double. Table: the seam's table of calls. Kind: an enumeration of its calls.
// Error: what a refused call leaves behind (a status it returns, or a last error).
template <typename Double, typename Table, typename Kind, typename Error>
class SeamDouble {
 public:
  // A count of calls that no test reaches: every call from the nth on.
  static constexpr int kFromThenOn = INT_MAX;

  SeamDouble(const SeamDouble&) = delete;
  SeamDouble& operator=(const SeamDouble&) = delete;

  // Refuses calls nth (1: the first of this kind since the double went in place) to
  // nth + count - 1 of this kind with error. Refusals add up until Allow ends them.
  void Refuse(Kind kind, Error error, int nth = 1, int count = kFromThenOn) {
    refusals_.push_back({kind, error, nth, count});
  }
  // Ends the refusals of one kind, or of every kind.
  void Allow(Kind kind) {
    std::vector<Refusal> kept;
    for (const Refusal& refusal : refusals_) {
      if (refusal.kind != kind) kept.push_back(refusal);
    }
    refusals_.swap(kept);
  }
  void AllowAll() { refusals_.clear(); }

  // Calls made so far, refused ones included.
  int Calls() const {
    int total = 0;
    for (const auto& entry : calls_) total += entry.second;
    return total;
  }
  int CallsOf(Kind kind) const {
    auto found = calls_.find(kind);
    return found != calls_.end() ? found->second : 0;
  }
  // Of those, the ones refused.
  int RefusedCalls() const { return refused_; }
  // Counts start again from 0, and the calls that refusals name are counted from here.
  void ResetCounts() {
    calls_.clear();
    refused_ = 0;
  }

 protected:
  using Replace = const Table* (*)(const Table*);

  SeamDouble(Replace replace, const Table& table) : replace_(replace) {
    if (active_ != nullptr) ReportFailure("one double per seam at a time");
    active_ = static_cast<Double*>(this);
    below_ = replace_(&table);
  }
  ~SeamDouble() {
    replace_(below_);
    active_ = nullptr;
  }

  static Double& Active() { return *active_; }

  // The table the double replaced, which the calls it lets through go on to.
  const Table& Below() const { return *below_; }

  // Counts a call of kind that cannot be refused; returns its number (1: the first).
  int Count(Kind kind) { return ++calls_[kind]; }

  // Counts a call of kind; true, with the refusal's error in *error, when it is refused.
  bool Refused(Kind kind, Error* error) {
    const int number = Count(kind);
    for (const Refusal& refusal : refusals_) {
      if (refusal.kind == kind && number >= refusal.nth && number - refusal.nth < refusal.count) {
        *error = refusal.error;
        ++refused_;
        return true;
      }
    }
    return false;
  }

  // The same for the doubles whose refused calls leave their error as the last error, as the
  // system's calls do when they fail.
  bool RefusedLeavingLastError(Kind kind) {
    Error error;
    if (!Refused(kind, &error)) return false;
    SetLastError(error);
    return true;
  }

 private:
  struct Refusal {
    Kind kind;
    Error error;
    int nth;
    int count;
  };

  static Double* active_;
  Replace replace_;
  const Table* below_ = nullptr;
  std::map<Kind, int> calls_;
  int refused_ = 0;
  std::vector<Refusal> refusals_;
};

template <typename Double, typename Table, typename Kind, typename Error>
Double* SeamDouble<Double, Table, Kind, Error>::active_ = nullptr;

}  // namespace test_support
