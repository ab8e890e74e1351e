/*
 * Replays queued calls on the nodes they name, and thins the queue as new ones arrive.
 */
#include "engine/stored_requests.h"

#include <utility>

#include "engine/core_compute_eng.h"

namespace rekon {

void RemoveRequest::Replay(CCoreComputeEng& engine, RKNode& node) const { engine.DeleteNode(node); }

void UpdateRequest::Replay(CCoreComputeEng&, RKNode& node) const {
  node.SetRequest(request_.get());
  // The client may have been given the old value since it made the change. A change of unit has
  // said so by itself.
  if (Supersedes()) node.Invalidated();
}

void GetValueRequest::Replay(CCoreComputeEng& engine, RKNode& node) const {
  // The result is discarded: computing it leaves it in the table, where the client's next question
  // finds it.
  node.ValueWithoutUnits();
  engine.NotifyChanged(handle(), kStatusComputed);
}

void StoredRequests::StoreRequest(std::unique_ptr<StoredRequest> request) {
  decltype(queue_) questions;
  if (request->Supersedes()) {
    for (auto next = queue_.begin(); next != queue_.end();) {
      const auto place = next++;
      const StoredRequest& earlier = **place;
      if (earlier.handle() != request->handle()) continue;
      // Unit changes survive a full update but not a removal. Given Get 7, Update 7, Unit 7, Get
      // 9, a new full update of 7 leaves Unit 7, Get 9, Update 7, Get 7.
      if (request->IsRemove() || earlier.Supersedes()) {
        queue_.erase(place);
      } else if (earlier.IsGetValue()) {
        questions.splice(questions.end(), queue_, place);
      }
    }
  }
  queue_.push_back(std::move(request));
  queue_.splice(queue_.end(), questions);
}

std::unique_ptr<StoredRequest> StoredRequests::take_first() {
  auto first = std::move(queue_.front());
  queue_.pop_front();
  return first;
}

}  // namespace rekon
