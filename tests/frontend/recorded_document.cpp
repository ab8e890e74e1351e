/*
 * Plays the engine below the front end's request list and turns what reaches it into text.
 * RecordedDocument feeds regions to the list; the list's calls arrive at RecordingEngine, which
 * keeps one entry per request in document order. A test then reads a region's value, or all
 * entries as strings.
 */
#include "tests/frontend/recorded_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "support/value_helpers.h"

namespace rekon::test {

std::list<RecordingEngine::Entry>::iterator RecordingEngine::find(RequestHandle h) {
  const auto found = std::ranges::find(entries, h, &Entry::handle);
  if (found == entries.end()) throw std::logic_error("no request " + std::to_string(h));
  return found;
}

HRESULT RecordingEngine::addAfter(RequestHandle h, srkComputeRequest* req,
                                  RequestHandle* newHandle) {
  // The entry must be in the list before update() runs, which looks it up by its new handle.
  entries.insert(std::next(find(h)), {* newHandle = ++latest_handle_, "", ""});
  return update(*newHandle, req);
}

HRESULT RecordingEngine::addBefore(RequestHandle h, srkComputeRequest* req,
                                   RequestHandle* newHandle) {
  EXPECT_EQ(h, kFirstRequest);
  entries.push_front({* newHandle = ++latest_handle_, "", ""});
  return update(*newHandle, req);
}

HRESULT RecordingEngine::remove(RequestHandle h, RequestHandle*) {
  entries.erase(find(h));
  return S_OK;
}

HRESULT RecordingEngine::update(RequestHandle h, srkComputeRequest* req) {
  std::string text = show(request_to_expr(req, gc()));
  if (req->_compute_request_type != _unit_modify) {
    find(h)->request = text;
  } else {
    // "km" is kept as " in km", so that sent() shows "x in km"; a placeholder takes the unit away.
    find(h)->unit = text == "-PLACEHOLDER" ? "" : " in " + text;
  }
  // Emptied before the call, so that an update made by the callback does not run it again.
  if (on_update) std::exchange(on_update, nullptr)();
  return S_OK;
}

HRESULT RecordingEngine::getValue(RequestHandle h, sAnyval** out) {
  find(h);
  *out = aString::mk(gc(), "computed");
  return S_OK;
}

RecordedDocument::RecordedDocument(const std::vector<std::string>& regions) {
  list.attach(&engine, gc());
  for (const std::string& text : regions) append(text);
  sink.takeStale();
}

RequestHandle RecordedDocument::add(PPNode::Side side, RequestHandle h, std::string_view text) {
  RequestHandle added = kNoRequest;
  EXPECT_EQ(list.add(side, h, region(text), &added), S_OK);
  return added;
}

std::string RecordedDocument::value(RequestHandle h) {
  sAnyval* value = nullptr;
  list.getValue(h, &value);
  return value != nullptr ? show(value) : "none";
}

std::vector<std::string> RecordedDocument::sent() const {
  constexpr std::string_view kTemporary = "-pp-glob-temp-";
  std::vector<std::string> requests;
  for (const auto& entry : engine.entries) {
    std::string text = entry.request + entry.unit;
    // "(-DEFINE -pp-glob-temp-12 5)" becomes "(-DEFINE TEMP 5)". A name that ends the text is
    // replaced up to that end.
    for (std::size_t at; (at = text.find(kTemporary)) != std::string::npos;) {
      text.replace(at, text.find_first_of(" )", at) - at, "TEMP");
    }
    requests.push_back(text);
  }
  return requests;
}

}  // namespace rekon::test
