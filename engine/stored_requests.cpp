#include "engine/stored_requests.h"

#include <utility>

namespace rekon {

void StoredRequests::store(StoredRequest request) {
  std::list<StoredRequest> questions;
  if (request.Supersedes()) {
    for (auto next = queue_.begin(); next != queue_.end();) {
      const auto earlier = next++;
      if (earlier->handle != request.handle) continue;
      if (request.kind == StoredRequest::kRemove || earlier->Supersedes()) {
        queue_.erase(earlier);
      } else if (earlier->kind == StoredRequest::kGetValue) {
        questions.splice(questions.end(), queue_, earlier);
      }
    }
  }
  queue_.push_back(std::move(request));
  queue_.splice(queue_.end(), questions);
}

StoredRequest StoredRequests::take_first() {
  StoredRequest first = std::move(queue_.front());
  queue_.pop_front();
  return first;
}

}  // namespace rekon
