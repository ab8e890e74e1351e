/*
 * Carries out the steps of a sheet on the engine and prints what its regions come to. Edits send
 * requests; show_stale then works through a set of stale ranks, which the edits and NotifyChanged
 * fill and show empties as it fetches values. A region goes by three keys: its number in the
 * sheet, the engine's handle, and its rank from top to bottom. It has to be added first, as later
 * steps look up its handle by number.
 */
#include "host/worksheet.h"

#include <stdexcept>
#include <utility>

#include "platform/values/forms.h"
#include "platform/values/names.h"

namespace rekon {
namespace {

// The server reports what is wrong with a region as its value, so a failing call is fatal.
void check(HRESULT result) {
  // This is a failure code as well, so it has to be tested first to keep its own exception.
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(result)) throw std::runtime_error("the engine refused a request");
}

// Where the error arose, or 0. A chain leads from the outermost call inwards, and the region's
// number already tells where that call is.
LocationTag location_of(const sError* error) {
  LocationTag innermost = 0;
  for (; error != nullptr; error = as<sError>(error->_next_error)) {
    if (error->_error != 0) innermost = error->_error;
  }
  return innermost;
}

}  // namespace

Worksheet::Worksheet(Components& components, Console& console, LineIndex lines,
                     std::vector<int> order, const std::string& folder)
    : components_(components),
      console_(console),
      lines_(std::move(lines)),
      order_(std::move(order)),
      handles_(order_.size() + 1, kNoRequest),
      ranks_(order_.size() + 1),
      is_evaluation_(order_.size() + 1),
      stale_ranks_(static_cast<int>(order_.size())),
      events_(components.server(), static_cast<IRekonClient*>(this)) {
  if (!events_) throw std::runtime_error("the engine sends no events");
  // Inverts the order: for 1, 3, 2, region 3 gets rank 1 and region 2 gets rank 2. Numbers start
  // at 1, so entry 0 of the vectors by number stays unused.
  for (int rank = 0; rank < std::ssize(order_); ++rank) ranks_[order_[rank]] = rank;

  IBuiltIn* settings = components_.settings();
  check(settings->SetTOL(0.001));
  check(settings->SetCTOL(0.001));
  check(settings->SetORIGIN(0));
  check(settings->SetPRNCOLWIDTH(8));
  check(settings->SetPRNPRECISION(4));
  check(settings->SetCWD(folder.c_str()));
  choose_system(SI_SYSTEM);
}

void Worksheet::take(const Step& step) {
  IBuiltIn* settings = components_.settings();
  switch (step.kind) {
    case Step::kAdd:
      return add(step);
    case Step::kUpdate:
      stale_ranks_.insert(ranks_[step.region]);
      return check(
          components_.server()->update(handles_[step.region], request_for(step.region, step.form)));
    case Step::kRemove:
      return remove(step.region);
    case Step::kUnit:
      return choose_unit(step);
    case Step::kValue:
      return show(step.region);
    case Step::kShow:
      show_stale();
      // An interrupted listing gets no end mark, so it does not look complete.
      if (!console_.interrupted()) console_.write_line("--");
      return;
    case Step::kSetTol:
      return check(settings->SetTOL(step.setting));
    case Step::kSetCtol:
      return check(settings->SetCTOL(step.setting));
    case Step::kSetOrigin:
      return check(settings->SetORIGIN(static_cast<int>(step.setting)));
    case Step::kSetSeed:
      return check(settings->SetSeed(static_cast<int>(step.setting)));
    case Step::kSetUnits:
      return choose_system(static_cast<UnitSystem>(step.setting));
  }
}

void Worksheet::show_stale() {
  // The set may change under each request, so the next region is looked up afresh.
  for (int rank = -1; !console_.interrupted();) {
    // A region further down that goes stale meanwhile is still reached in this pass; one further
    // up stays in the set for the next.
    rank = stale_ranks_.next_after(rank);
    if (rank < 0) break;
    show(order_[rank]);
  }
}

HRESULT Worksheet::NotifyChanged(RequestHandle h, int status) {
  if (status != kStatusStale) return S_OK;
  if (const Rank* rank = rank_of_handle_.find(h)) stale_ranks_.insert(rank->value);
  return S_OK;
}

void Worksheet::add(const Step& step) {
  IRekonServer* server = components_.server();
  RequestHandle& handle = handles_[step.region];
  const int rank = ranks_[step.region];
  srkComputeRequest* request = request_for(step.region, step.form);
  check(step.above != 0 ? server->addBefore(handles_[step.above], request, &handle)
                        : server->addAfter(kLastRequest, request, &handle));
  rank_of_handle_.set(handle, Rank{rank});
  // An event sent during the call above finds no rank for the handle yet, so the new region is
  // marked here.
  stale_ranks_.insert(rank);
}

void Worksheet::remove(int number) {
  const RequestHandle handle = handles_[number];
  // Forgotten before the engine is called, so that an event during the removal cannot mark the
  // region stale again.
  rank_of_handle_.take(handle);
  stale_ranks_.erase(ranks_[number]);
  chosen_units_.erase(number);
  RequestHandle previous;
  check(components_.server()->remove(handle, &previous));
}

void Worksheet::choose_unit(const Step& step) {
  if (is_named(step.form, placeholder_STRING)) {
    chosen_units_.erase(step.region);
  } else {
    const bool one_line = step.unit_text.find('\n') == step.unit_text.npos;
    // The text is copied because the sheet's pages may be given back once they are passed. A unit
    // written over several lines is printed from its form instead, which keeps the output on one
    // line.
    chosen_units_[step.region] = one_line ? std::string(step.unit_text) : print_value(step.form);
  }
  stale_ranks_.insert(ranks_[step.region]);
  auto* request = rkComputeRequest::mk(components_.gc(), _unit_modify, step.form);
  check(components_.server()->update(handles_[step.region], request));
}

void Worksheet::choose_system(UnitSystem system) {
  // The engine's system and the names used for printing change together, or results would carry
  // the wrong base units.
  check(components_.settings()->SetUnitSystem(system));
  base_units_ = components_.base_units(system);
}

srkComputeRequest* Worksheet::request_for(int number, sAnyval* form) {
  const auto* list = as<sList>(form);
  is_evaluation_[number] = list && list->_list && is_named(list->_list->_hd, EVAL_STRING);
  if (sError* error = as<sError>(form)) {
    // The engine gets a placeholder, so the region still has a handle and a place in the document,
    // while show takes the error kept here.
    unreadable_[number] = error;
    return rkComputeRequest::mk(components_.gc(), _Placeholder);
  }
  // Mostly there are none, and then the hash of `number` is not worth making.
  if (!unreadable_.empty()) unreadable_.erase(number);
  return rkComputeRequest::mk(components_.gc(), _Eval, form);
}

void Worksheet::show(int number) {
  const auto unreadable = unreadable_.empty() ? unreadable_.end() : unreadable_.find(number);
  sAnyval* value = unreadable != unreadable_.end() ? unreadable->second.get() : nullptr;
  if (value == nullptr) check(components_.server()->getValue(handles_[number], &value));
  // Cleared before the test below, so a definition that prints nothing leaves the set too and is
  // not asked for again until it is next marked.
  stale_ranks_.erase(ranks_[number]);
  if (!is_evaluation_[number] && !is<sError>(value)) return;

  std::string text;
  try {
    text = describe(number, value);
  } catch (...) {
    // Printing can itself throw, for a value too deep or too long or after Ctrl-C. That becomes
    // the region's error instead of ending the run; a throw from the second describe goes to the
    // caller.
    value = error_from_exception(components_.gc());
    text = describe(number, value);
  }
  printed_an_error_ |= is<sError>(value);
  console_.write_line(std::to_string(number) + ": " + text);
}

std::string Worksheet::describe(int number, const sAnyval* value) const {
  const auto unit = chosen_units_.find(number);
  std::string text =
      print_value(value, base_units_, unit != chosen_units_.end() ? unit->second : "", &console_);
  if (const LocationTag tag = location_of(as<sError>(value)); tag > 0) {
    const TextPlace place = lines_.place_of(tag);
    text += " (" + std::to_string(place.line) + ":" + std::to_string(place.column) + ")";
  }
  return text;
}

}  // namespace rekon
