// The records of structured programs: what the source compiler makes and the tree compiler reads.
#pragma once

#include "interfaces/values.h"

namespace rekon {

struct sApply : Record<App> {
  LocationTag _error;
  sAnyval* _f;
  int _arity;
  sCons* _a;
};

struct sDefn : Record<tDefn> {
  sAnyval* _lhs;
  sAnyval* _computed_value;
  char* _computed_symbolic_value;
  sAnyval* _compiled_value;
  sAnyval* _source_value;
};

struct sLet : Record<Let> {
  sCons* _defns;
  int _envsize;
  sAnyval* _expr;
};

struct sIfBlock : Record<IfBlock> {
  sCons* _equations;  // Pairs of value and condition.
  sAnyval* _otherwise;
};

struct sLocalAssign : Record<Ass> {
  sAnyval* _lhs;
  sAnyval* _rhs;
};

struct sWhile : Record<Whl> {
  sAnyval* _test;
  sAnyval* _body;
};

struct sSequence : Record<Seq> {
  sCons* _sequence;
};

struct sFor : Record<For> {
  sAnyval* _variable;
  sAnyval* _range;
  sAnyval* _body;
  sAnyval* _optional_break_condition;
};

struct sSubscript : Record<Sub> {
  LocationTag _error;
  sAnyval* matrix;
  sList* subs;
};

struct sEvalLiteral : Record<eLit> {
  sAnyval* _expression;
};

struct sBreak : Record<Break> {};

struct sContinue : Record<Continue> {};

struct sOnError : Record<OnError> {
  sAnyval* _onerror;  // The value when the guarded expression fails.
  sAnyval* _default;  // The guarded expression.
};

struct sReturn : Record<Return> {
  sAnyval* _value;
};

struct sVectorize : Record<Vectorize> {
  sAnyval* _vec_expr;
};

struct sSymbolicEval : Record<SymEval> {
  char _flags;
  sAnyval* _expression;
};

struct sNumericEval : Record<NumEval> {
  sAnyval* _expression;
};

struct sSymbolicSwitch : Record<tSymbolicSwitch> {
  sAnyval* _symbolic;
  sAnyval* _numeric;
};

struct sPopMode : Record<tPopMode> {
  sAnyval* _expression;
};

}  // namespace rekon
