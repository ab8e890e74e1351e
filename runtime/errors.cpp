// Error chains. Each place that an error passes puts a copy of it, stamped with that place, in
// front of the chain, which therefore leads from the outermost call to the operation that failed.
#include "runtime/conditions.h"
#include "runtime/execute.h"

namespace rekon {

sError* Execute::ChainError(sError* error, LocationTag location) {
  const auto link = [&](LocationTag place, int argument, sAnyval* next) {
    return error_ = aError::mk(gc(), error->description, place, argument, next);
  };
  const LocationTag own = error->_error;
  if (location == 0) {
    if (error_ == nullptr || error_ == error) return error_ = error;
    return link(own, error->param_no, error_);
  }
  // The argument number stays with the first place that the error is given.
  if (error == error_ || error->_next_error != nullptr) {
    if (own == location) return error_ = error;
    return own != 0 ? link(location, 0, error)
                    : link(location, error->param_no, error->_next_error);
  }
  if (own != 0) link(own, error->param_no, error_);
  if (own != location) link(location, own != 0 ? 0 : error->param_no, error_);
  return error_;
}

sError* Execute::SetError(sError* error, LocationTag location) {
  try {
    return ChainError(error, location != 0 ? location : current_->position);
  } catch (const std::bad_alloc&) {
    return error_ = sError_OutOfMemory;
  }
}

sError* Execute::MakeError(const char* text, LocationTag location, int argument) {
  return SetError(mkError(&context_, text, argument, location), location);
}

void Execute::ThrowError(const char* text, LocationTag location, int argument) {
  throw ErrorCondition{{kErrorCondition, MakeError(text, location, argument)}};
}

void Execute::ThrowErrorValue(sError* error) {
  throw ErrorCondition{{kErrorCondition, SetError(error, 0)}};
}

void Execute::ThrowExit(ConditionCode code) {
  throw ExitCondition{{code, MakeError(kUnknownError)}};
}

sError* Execute::UnwindFrames(CallRecord* target) {
  for (; current_ != target; current_ = current_->previous) {
    if (current_->position != 0) SetError(error_, current_->position);
  }
  return error_;
}

sError* Execute::CatchError(CallRecord* target) {
  static sString unknown_text{{}, {kUnknownError, sizeof kUnknownError - 1}};
  static sError unknown{{}, 0, 0, &unknown_text, nullptr};
  try {
    SetError(error_from_exception(gc()), 0);
  } catch (const ovCondition& condition) {
    error_ = condition.value;
  } catch (...) {
    SetError(&unknown, 0);
  }
  return UnwindFrames(target);
}

}  // namespace rekon
