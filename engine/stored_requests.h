// The calls that a client makes from an event, and that must wait for the computation to end.
#pragma once

#include <list>

#include "interfaces/server.h"
#include "platform/collector/handles.h"

namespace rekon {

// Whether `request` changes a node's unit rather than what the node computes.
inline bool modifies_unit(const srkComputeRequest& request) {
  return request._compute_request_type == _unit_modify && request._unit_value != nullptr;
}

struct StoredRequest {
  enum Kind { kRemove, kUpdate, kGetValue };

  Kind kind;
  RequestHandle handle;
  Handle<srkComputeRequest> request = {};  // Of an update; it may be null.

  // Whether it makes the earlier removals and full updates of its handle pointless.
  bool Supersedes() const {
    return kind == kRemove || (kind == kUpdate && !(request && modifies_unit(*request.get())));
  }
};

class StoredRequests {
 public:
  bool empty() const { return queue_.empty(); }

  // A removal drops all that waits for its handle. A full update drops what it supersedes, and has
  // the questions for the value wait behind it.
  void store(StoredRequest request);

  StoredRequest take_first();

 private:
  std::list<StoredRequest> queue_;
};

}  // namespace rekon
