// The records of data: what a computation takes and gives.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "interfaces/anyval.h"

namespace rekon {

struct IUnknown;
struct sDefn;
struct sGlobalList;

struct scalar_val {
  double rp;
  double ip;

  constexpr bool operator==(const scalar_val&) const = default;
};

struct sComplex : Record<Num> {
  scalar_val data;
};

// Whether `value`, which may be null, is the number 0 without a unit.
constexpr bool is_bare_zero(const sAnyval* value) {
  return is<sComplex>(value) && as<sComplex>(value)->data == scalar_val{0, 0};
}

// `val` is NUL-terminated, with no NUL before its end. Whether `len` counts the NUL is up to the
// record's maker.
struct string_val {
  const char* val;
  int len;

  // The characters before the NUL, found without looking for it.
  constexpr std::string_view text() const {
    const auto length = static_cast<std::size_t>(len);
    return {val, length > 0 && val[length - 1] == '\0' ? length - 1 : length};
  }
};

struct sString : Record<Str> {
  string_val data;

  std::string_view text() const { return data.text(); }
};

// A result of the symbolic engine, as text.
struct sSymbolicExpression : Record<SymExpr> {
  string_val data;

  std::string_view text() const { return data.text(); }
};

// A number kept as decimal texts.
struct sBigComplexParts : sAnyval {
  sString* real;
  sString* imaginary;  // Null for a real number.
};

struct sBigComplex : Record<BigComplex> {
  sBigComplexParts* _first;
  sAnyval* _second;
};

struct sError : Record<Err> {
  LocationTag _error;
  int param_no;  // The argument at fault, from 1; 0 for none.
  sString* description;
  sAnyval* _next_error;  // The same error at a further place, or null.

  std::string_view text() const { return description->text(); }
};

struct array_val {
  std::uint32_t allocSize;  // Of each data array, in bytes.
  std::uint32_t inx;
  double* rvp;  // An absent array reads as zeros.
  double* ivp;
  int dims[2];  // Rows, then columns.
};

enum MatrixFlags : int {
  kMatrixBoxed = 0x2,        // Some cell holds a value in place of a number.
  kMatrixShared = 0x4,       // It must be copied before it is written.
  kMatrixFromRange = 0x100,  // Range expansion built it.
};

// Cell (i, j) lies at index j * _anr + i. Read and write cells with platform/values/cells.h.
struct sMatrix : Record<Mat> {
  int _anr;
  array_val data;
  std::intptr_t _copy_on_write_info;  // The number of sharers.
  int _flags;
  sAnyval** _boxes;  // The values of boxed cells, where the collector can see them.

  int rows() const { return data.dims[0]; }
  int columns() const { return data.dims[1]; }
};

struct sList : Record<List> {
  LocationTag _error;
  sCons* _list;
};

struct sPair : Record<APair> {
  sAnyval* _first;
  sAnyval* _second;
};

// The first, second and last value of an arithmetic range.
struct sRange : Record<Rng> {
  sAnyval* _initial;
  sAnyval* _next;
  sAnyval* _final;
};

// Mass, length, time, charge (current in the SI), temperature, luminous intensity, amount of
// substance, solid angle, and one spare.
struct UnitPowers {
  std::array<double, 9> dims;

  constexpr bool operator==(const UnitPowers&) const = default;
};

struct sUnit : Record<Unit> {
  sAnyval* _delayed;  // The number 0 in the unit of zero, which fits every unit; else null.
  UnitPowers _powers;
};

struct sUnitedValue : Record<UnitedValue> {
  sAnyval* _value;
  sAnyval* _unit;
};

// Where a local variable lives: a slot of the frame that is `chain_offset` static links away.
struct sLocalDef {
  std::int16_t frame_offset;
  std::int16_t chain_offset;
};

enum IdentifierType : int {
  kIdentifierLocal = 0,
  kIdentifierGlobal = 1,
  kIdentifierUnresolved = 2,
};

struct sIdentifier : Record<Id> {
  LocationTag _error;
  sString* _name;
  int _idtype;
  union {
    sGlobalList* _global;
    sLocalDef _local;
  };
  sDefn* _defn;
  sDefn* _symbolic_defn;

  std::string_view name() const { return _name->text(); }
};

enum LambdaFlags : std::uint32_t {
  kLambdaIgnoresVectorize = 0x4,  // Never applied element by element.
  kLambdaVariadic = 0x20,         // The last parameter collects the remaining arguments.
  kLambdaCompiledUnit = 0x40,     // A whole compiled expression; its parameters are its free names.
};

struct sLambda : Record<Lam> {
  int _level;
  int _size;  // Frame slots: parameters and locals.
  int _arity;
  sCons* _bvs;     // The parameters.
  sAnyval* _body;  // A code vector, once compiled.
  sAnyval* _uncompiled_body;
  sGlobalList* _compilation_environment;
  sAnyval* _optimized_body;
  sAnyval* _closure;  // The captured frame, or null.
  std::uint32_t _flags;
  std::uint32_t _ignore_vectorize;
  sCons* _local_vars;  // Before tree compilation its locals; afterwards the variables it captures.
};

// An outside component, carried as a value.
struct sComponent : Record<Component> {
  IUnknown* data;
};

}  // namespace rekon
