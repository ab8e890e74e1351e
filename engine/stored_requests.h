// The calls that a client makes from an event, and that must wait for the computation to end.
#pragma once

#include <list>
#include <memory>
#include <ostream>

#include "interfaces/server.h"
#include "platform/collector/handles.h"

namespace rekon {

class CCoreComputeEng;
class RKNode;

// Whether `request`, which may be null, changes a node's unit rather than what the node computes.
inline bool modifies_unit(const srkComputeRequest* request) {
  return request != nullptr && request->_compute_request_type == _unit_modify &&
         request->_unit_value != nullptr;
}

class StoredRequest {
 public:
  explicit StoredRequest(RequestHandle handle) : handle_(handle) {}
  virtual ~StoredRequest() = default;

  RequestHandle handle() const { return handle_; }

  // Carries the call out. `node` is what its handle names now.
  virtual void Replay(CCoreComputeEng& engine, RKNode& node) const = 0;
  // One line, for whoever debugs the queue.
  void Print(std::ostream& out) const { out << verb() << " request at handle " << handle_ << '\n'; }

  // Whether it makes the earlier removals and full updates of its handle pointless.
  virtual bool Supersedes() const { return false; }
  virtual bool IsRemove() const { return false; }
  virtual bool IsGetValue() const { return false; }

 private:
  virtual const char* verb() const = 0;

  const RequestHandle handle_;
};

class RemoveRequest final : public StoredRequest {
 public:
  using StoredRequest::StoredRequest;

  void Replay(CCoreComputeEng& engine, RKNode& node) const override;
  bool Supersedes() const override { return true; }
  bool IsRemove() const override { return true; }

 private:
  const char* verb() const override { return "Remove"; }
};

class UpdateRequest final : public StoredRequest {
 public:
  // `request` may be null.
  UpdateRequest(RequestHandle handle, srkComputeRequest* request)
      : StoredRequest(handle), request_(request) {}

  void Replay(CCoreComputeEng& engine, RKNode& node) const override;
  bool Supersedes() const override { return !modifies_unit(request_.get()); }

 private:
  const char* verb() const override { return "Update"; }

  const Handle<srkComputeRequest> request_;
};

class GetValueRequest final : public StoredRequest {
 public:
  using StoredRequest::StoredRequest;

  void Replay(CCoreComputeEng& engine, RKNode& node) const override;
  bool IsGetValue() const override { return true; }

 private:
  const char* verb() const override { return "GetValue"; }
};

class StoredRequests {
 public:
  bool empty() const { return queue_.empty(); }

  // A removal drops all that waits for its handle. A full update drops what it supersedes, and has
  // the questions for the value wait behind it.
  void StoreRequest(std::unique_ptr<StoredRequest> request);

  std::unique_ptr<StoredRequest> take_first();

 private:
  std::list<std::unique_ptr<StoredRequest>> queue_;
};

}  // namespace rekon
