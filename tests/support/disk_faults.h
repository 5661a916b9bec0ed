#pragma once
// Faults below the storage layer, put in as SQLite's default file system,
// which a connection takes when it opens: only connections opened while
// such an object lives (the storage layer's per-thread connection is opened
// with the first data file a thread opens) see the fault. One at a time.
// A file is named by the last part of its path, without regard to case.

#include <string>

namespace qvn::test_support {

// A disk that is full for one data file. While the object lives, every
// write SQLite makes to that file's rollback journal fails as it does on a
// full disk ("database or disk is full"), so every change to the file fails
// before the file itself is touched, and the file stays whole.
class FullDisk {
 public:
  explicit FullDisk(std::string file_name);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // The writes refused so far.
  int refused() const;
};

// A process killed in the middle of a commit over several files. While the
// object lives, the process kills itself (SIGKILL) when a commit that
// changes several files is about to write the named one: the files the
// commit wrote before it hold the new records, it still holds the old ones,
// and every file's rollback journal is left behind with the super-journal
// that joins them. Commits that change one file alone are not touched.
class KilledMidCommit {
 public:
  explicit KilledMidCommit(std::string file_name);
  ~KilledMidCommit();
  KilledMidCommit(const KilledMidCommit&) = delete;
  KilledMidCommit& operator=(const KilledMidCommit&) = delete;
};

}  // namespace qvn::test_support
