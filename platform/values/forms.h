// The makers of program forms and requests, under the rules of constructors.h.
#pragma once

#include "interfaces/forms.h"
#include "interfaces/server.h"
#include "platform/values/constructors.h"

namespace rekon {

// The maker of a record whose fields are all values, given in the record's order.
template <class T>
struct FormMaker {
  template <std::convertible_to<sAnyval*>... Values>
  static T* mk(IovAllocator* gc, Values... fields) {
    return gc_record<T>(gc, static_cast<sAnyval*>(fields)...);
  }
};

using aBreak = FormMaker<sBreak>;
using aContinue = FormMaker<sContinue>;
using aEvalLiteral = FormMaker<sEvalLiteral>;        // expression
using aFor = FormMaker<sFor>;                        // variable, range, body, break condition
using aLocalAssign = FormMaker<sLocalAssign>;        // target, value
using aNumericEval = FormMaker<sNumericEval>;        // expression
using aOnError = FormMaker<sOnError>;                // fallback, guarded expression
using aPopMode = FormMaker<sPopMode>;                // expression
using aReturn = FormMaker<sReturn>;                  // value
using aSymbolicSwitch = FormMaker<sSymbolicSwitch>;  // symbolic side, numeric side
using aVectorize = FormMaker<sVectorize>;            // expression
using aWhile = FormMaker<sWhile>;                    // test, body

struct aApply {
  static sApply* mk(IovAllocator* gc, sAnyval* function, sCons* arguments, LocationTag tag = 0);
};

struct aSubscript {
  static sSubscript* mk(IovAllocator* gc, sAnyval* matrix, sList* subscripts, LocationTag tag = 0) {
    return gc_record<sSubscript>(gc, tag, matrix, subscripts);
  }
};

struct aIfBlock {
  static sIfBlock* mk(IovAllocator* gc, sCons* clauses, sAnyval* otherwise) {
    return gc_record<sIfBlock>(gc, clauses, otherwise);
  }
};

struct aSequence {
  static sSequence* mk(IovAllocator* gc, sCons* statements) {
    return gc_record<sSequence>(gc, statements);
  }
};

struct aLet {
  static sLet* mk(IovAllocator* gc, sCons* definitions, sAnyval* body, int envsize) {
    return gc_record<sLet>(gc, definitions, envsize, body);
  }
};

struct aSymbolicEval {
  static sSymbolicEval* mk(IovAllocator* gc, sAnyval* expression, char flags) {
    return gc_record<sSymbolicEval>(gc, flags, expression);
  }
};

struct Defn {
  static sDefn* mk(IovAllocator* gc, sAnyval* lhs, sAnyval* source);
};

// Both prepend to a chain.
using Defns = Cons;
using GlobalListList = Cons;

struct rkComputeRequest {
  // A _Define keeps `definition`; the other kinds keep `value`, or else `cells`.
  static srkComputeRequest* mk(IovAllocator* gc, _ComputeRequestType kind, sAnyval* value = nullptr,
                               sDefn* definition = nullptr, sCons* cells = nullptr,
                               bool optimize = false);
  static srkComputeRequest* mk(IovAllocator* gc, sDefn* definition, bool optimize) {
    return mk(gc, _Define, nullptr, definition, nullptr, optimize);
  }
};

}  // namespace rekon
