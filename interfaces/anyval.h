// The root of the value model.
//
// Requests, expressions, compiled code, results and errors are all records that begin with their
// kind. They live in collector memory and are never freed by the code that uses them. The collector
// sees the machine stack, static data and its own memory; it does not see `new`, standard
// containers or exceptions in flight, so a value held only there needs a handle.
#pragma once

#include <cstdint>

namespace rekon {

enum BaseType : std::int32_t {
  AUnknown = -1,
  Err = 0,
  Any = 1,
  Num = 2,
  Str = 3,
  Fun = 4,
  Mat = 5,
  List = 6,
  App = 7,
  Lam = 8,
  Let = 9,
  Id = 10,
  IfBlock = 11,
  Ass = 12,
  Whl = 13,
  Seq = 14,
  Frm = 15,
  Rng = 16,
  Sub = 17,
  Component = 19,
  For = 20,
  SymExpr = 21,
  APair = 22,
  eLit = 23,
  Break = 24,
  Continue = 25,
  OnError = 26,
  Return = 27,
  Vectorize = 28,
  Unit = 29,
  ComputeRequest = 30,
  GlobList = 31,
  GraphicsList = 32,
  OpCode = 33,
  tGlobal = 34,
  tGlobalHandle = 35,
  SymEval = 36,
  NumEval = 37,
  BigComplex = 38,
  Number = 39,
  tDefn = 40,
  tInt32 = 41,
  tFileVar = 42,
  tSymbolicSwitch = 43,
  UnitSymEval = 44,
  tGarbage = 45,
  Redef = 46,
  UnitedValue = 47,
  tAnyvalVec = 48,
  tNewFrame = 49,
  UMat = 50,
  tByteCode = 51,
  tPopMode = 52,
  tEnv = 53,
};

struct sAnyval {
  BaseType type;
};

// The base of the record of one kind; `sString{{}, data}` has its kind filled in.
template <BaseType Kind>
struct Record : sAnyval {
  static constexpr BaseType kind = Kind;
  constexpr Record() : sAnyval{Kind} {}
};

// Whether `value`, which may be null, is a T.
template <class T>
constexpr bool is(const sAnyval* value) {
  return value != nullptr && value->type == T::kind;
}

// `value` as a T, or null when it is something else.
template <class T>
constexpr T* as(sAnyval* value) {
  return is<T>(value) ? static_cast<T*>(value) : nullptr;
}
template <class T>
constexpr const T* as(const sAnyval* value) {
  return is<T>(value) ? static_cast<const T*>(value) : nullptr;
}

// A place in the worksheet, in the host's own numbering; 0 is no place. It is copied into whatever
// is made from a tagged record, so that an error can point at its cause.
using LocationTag = std::int32_t;

// One cell of a null-terminated chain.
struct sCons {
  sAnyval* _hd;
  sCons* _tl;
};

// The elements of a chain, for a range-based for loop.
class elements {
 public:
  explicit constexpr elements(const sCons* cells) : cell_(cells) {}

  constexpr elements begin() const { return *this; }
  constexpr elements end() const { return elements(nullptr); }
  constexpr sAnyval* operator*() const { return cell_->_hd; }
  constexpr void operator++() { cell_ = cell_->_tl; }
  constexpr bool operator==(const elements&) const = default;

 private:
  const sCons* cell_;
};

}  // namespace rekon
