// The host's key-ordered scans. A QueryCursor is the storage of one host query cursor together
// with its key buffer; it is destroyed with the host when it goes out of scope, on every way out.
// A KeyScan is one scan on a cursor: it opens in its constructor and is closed in its
// destructor, also when the host could not start it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "contract/host_services.h"

namespace zolt {

class QueryCursor {
 public:
  QueryCursor();
  ~QueryCursor();
  QueryCursor(const QueryCursor&) = delete;
  QueryCursor& operator=(const QueryCursor&) = delete;

  void* Storage() { return storage_; }
  void* KeyBuffer() { return key_; }

 private:
  alignas(8) unsigned char storage_[kQueryCursorSize];
  alignas(4) unsigned char key_[kKeyBufferSize];
};

class KeyScan {
 public:
  KeyScan(QueryCursor& cursor, HostTableHandle* table, int32_t keyNumber, int32_t keyValue);
  ~KeyScan();
  KeyScan(const KeyScan&) = delete;
  KeyScan& operator=(const KeyScan&) = delete;

  // True when the next record (in key order) now stands in the table's record buffer. Inline:
  // the scans call it for every line.
  bool Next() { return started_ && HostQueryNext(cursor_.Storage()) == 1; }

 private:
  QueryCursor& cursor_;
  bool started_;
};

}  // namespace zolt
