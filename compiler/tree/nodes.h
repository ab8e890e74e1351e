// The nodes of the tree compiler.
//
// Translation builds a tree. Normalisation flattens the body of each lambda into a list of
// statements (see Statement), after which no body, let, assignment or conditional node is left.
// Every node lives in the arena, and a variable or a label is one node however often it is named.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "compiler/tree/arena.h"
#include "compiler/tree/signature.h"
#include "interfaces/functions.h"

namespace rekon {

enum class NodeKind : std::uint8_t {
  // Atoms: what may stand as an operand.
  kAnyval,
  kVariable,
  kLabel,
  kFunction,
  // What may also stand as the value of a statement.
  kApply,
  kLambda,
  // Only before normalisation.
  kStdcallFunction,
  kBody,
  kLet,
  kSetf,
  kIf,
};

struct asn {
  NodeKind kind;

  static void* operator new(std::size_t size) { return ArenaAlloc(size); }
  static void operator delete(void*) {}

  bool is_atom() const { return kind <= NodeKind::kFunction; }
};

template <NodeKind Kind>
struct asn_of : asn {
  static constexpr NodeKind kKind = Kind;
  constexpr asn_of() : asn{Kind} {}
};

// `node`, which may be null, as a T; null when it is something else.
template <class T>
T* as(asn* node) {
  return node != nullptr && node->kind == T::kKind ? static_cast<T*>(node) : nullptr;
}

using asn_list = ArenaVector<asn*>;
struct asn_lambda;

// A constant.
struct asn_anyval : asn_of<NodeKind::kAnyval> {
  sAnyval* value;
};

// What can be said of a unit before the program runs: it is `unit` (where that is not null), or
// else the unit of zero (where `may_be_zero`).
struct UnitFact {
  bool known = false;
  bool may_be_zero = false;
  sUnit* unit = nullptr;

  bool operator==(const UnitFact&) const = default;
};

// Every path that reads a variable assigns it first. So when a variable has a single definition,
// that definition dominates every use, and what is known about it holds wherever it is read. Such a
// variable is called stable.
struct asn_variable : asn_of<NodeKind::kVariable> {
  Part holds = Part::kUnited;
  bool assigned = false;   // It has more than one definition.
  bool split = false;      // The source assigns it, so it lives in its two part variables.
  bool captured = false;   // A lambda inside its owner reads or assigns it.
  bool recursive = false;  // It is bound to a function that leads back to it.
  sIdentifier* source = nullptr;
  asn_lambda* owner = nullptr;  // Whose frame holds it.

  asn_variable* value_variable = nullptr;
  asn_variable* unit_variable = nullptr;
  asn* bound_value = nullptr;  // Of a stable variable, once the running pass has met it.

  int use_count = 0;
  int definitions = 0;  // A parameter has none: what the source assigns is its part variables.
  asn* definition = nullptr;  // The value of its only definition, as of the last analysis.
  UnitFact unit_fact{};
  int number = -1;  // Its index in the tables of the running pass.
  int slot = 0;
  std::uint64_t mark = 0;  // The last walk to meet it, of those that mark it (see NewMark).

  // Any call of a closure may change it.
  bool is_volatile() const { return captured && assigned; }
};

// As a statement it marks a place; as an operand it is the target of a jump.
struct asn_label : asn_of<NodeKind::kLabel> {
  bool heads_loop = false;  // The only jump to it is the one at the end of its loop.
  int number = -1;          // Its index in the tables of the running pass.
};

enum CallFlags : std::uint16_t {
  kCallPure = 1 << 0,        // It has no effect but for a possible error, so it may be dropped.
  kCallRepeatable = 1 << 1,  // The same arguments give the same result, so it may be shared.
  kCallIdempotent = 1 << 2,  // Its own result in place of an argument changes nothing.
  kCallTotal = 1 << 3,       // It cannot fail.
  kCallEndsBlock = 1 << 4,   // It may go on somewhere other than the next statement.
  kCallNoReturn = 1 << 5,    // It never goes on at the next statement.
  kCallIndexes = 1 << 6,     // It counts from the array origin.
  kCallStores = 1 << 7,      // It may write into its second argument, a matrix, and answer that.
  kCallCallsBack = 1 << 8,   // It may run compiled code.
};

// A built-in function that is called as it is: an operator, or any other (`asn_ufx_function`).
struct asn_function : asn_of<NodeKind::kFunction> {
  asn_signature signature;
  std::uint16_t flags;
  const char* external_name;
  int opcode;         // 0 unless it is an instruction of its own.
  sFunction* record;  // See FunctionValue.
};
using asn_operator = asn_function;
using asn_ufx_function = asn_function;

// A built-in function on values, with a second function that gives the unit of its result.
struct asn_stdcall_function : asn_of<NodeKind::kStdcallFunction> {
  asn_function* function;
  asn* unit_function;
  sFunction* record;
};

// Where an application stands in the source.
struct Site {
  LocationTag location = 0;
  bool guarded = false;  // Its error is looked for, so it runs even if its value is not needed.
};

struct asn_apply : asn_of<NodeKind::kApply> {
  asn* head;
  asn_list args;
  Site site{};
  bool vectorize = false;
  bool symbolic = false;
  bool proven = false;  // A unit check that is known to pass.
  // It applies a lambda where the lambda stands, which binds the arguments as a let binds a value:
  // a bare zero stays one.
  bool in_place = false;

  // The CallFlags of this call; those of an unknown function promise nothing.
  std::uint16_t flags() const {
    const asn_function* function = as<asn_function>(head);
    if (function == nullptr || symbolic) return kCallCallsBack;
    return proven ? function->flags | kCallPure | kCallTotal : function->flags;
  }
  bool has(CallFlags flag) const { return (flags() & flag) != 0; }
  bool calls(const asn_function& function) const { return head == &function; }
};

// `target := value`. The value is an atom, a lambda or an application of atoms. The target is null
// when the value is not needed, and for a label.
struct Statement {
  asn_variable* target;
  asn* value;
};
using Code = std::vector<Statement>;

struct asn_lambda : asn_of<NodeKind::kLambda> {
  ArenaVector<asn_variable*> parameters{};
  std::uint32_t flags = 0;  // LambdaFlags.
  const sLambda* source = nullptr;
  const asn_signature* signature = nullptr;  // Named by the calling form that it comes from.
  bool units_off = false;

  // Before normalisation.
  asn* body = nullptr;
  bool returns = false;
  int inner_lambdas = 0;

  // Afterwards. No path runs off the end of the code.
  ArenaVector<Statement> code{};
  ArenaVector<asn_variable*> free_variables{};  // As of the last analysis.
  int size = 0;  // Its statements and those of its inner lambdas, as of the last propagation.
  // What the caller's ExtractUnit finds in every value that a call of it gives back, as of the
  // last unit inference.
  UnitFact result_unit{};

  bool is_variadic() const { return (flags & kLambdaVariadic) != 0; }
  int fixed_parameters() const { return static_cast<int>(parameters.size()) - is_variadic(); }
  bool accepts(int count) const {
    return is_variadic() ? count >= fixed_parameters() : count == fixed_parameters();
  }
};

// Statements in order. Its value is that of the last.
struct asn_body : asn_of<NodeKind::kBody> {
  asn_list statements;
};

// Brings a variable into being with its first value, for the statements that follow.
struct asn_let : asn_of<NodeKind::kLet> {
  asn_variable* variable;
  asn* value;
};

// Its value is the value assigned.
struct asn_setf : asn_of<NodeKind::kSetf> {
  asn_variable* target;
  asn* value;
};

struct asn_if : asn_of<NodeKind::kIf> {
  asn* condition;
  asn* then_value;
  asn* else_value;
};

// The makers of nodes are inline, as they take little more than the arena's room, which is inline
// too.
inline asn_anyval* MakeLiteral(sAnyval* value) { return new asn_anyval{{}, value}; }
inline asn_variable* MakeVariable(Part holds = Part::kUnited, sIdentifier* source = nullptr) {
  auto* variable = new asn_variable;
  variable->holds = holds;
  variable->source = source;
  return variable;
}
inline asn_label* MakeLabel() { return new asn_label; }
inline asn_apply* MakeApply(asn* head, asn_list args, Site site = {}) {
  return new asn_apply{{}, head, std::move(args), site};
}
inline asn_body* MakeBody(asn_list statements) { return new asn_body{{}, std::move(statements)}; }
inline asn_let* MakeLet(asn_variable* variable, asn* value) {
  return new asn_let{{}, variable, value};
}
// Gives a variable that is to be assigned its value variable and its unit variable.
void SplitUnitedVariable(asn_variable* variable);
// Assigns a quantity, splitting the target.
asn_setf* MakeSetf(asn_variable* target, asn* value);
// Assigns to the variable itself.
asn_setf* MakeVarSetf(asn_variable* target, asn* value);
asn_if* MakeIf(asn* condition, asn* then_value, asn* else_value);

// The record of a constant of kind T; null for any other node.
template <class T>
T* LiteralOf(asn* node) {
  const asn_anyval* literal = as<asn_anyval>(node);
  return literal != nullptr ? as<T>(literal->value) : nullptr;
}

// `node` as an application of `function`, or null.
inline asn_apply* MatchApplyOf(const asn_function& function, asn* node) {
  asn_apply* call = as<asn_apply>(node);
  return call != nullptr && call->calls(function) && !call->symbolic ? call : nullptr;
}

// Inline, as the simplifications ask it of nearly every operand.
inline bool IsLiteralNumber(asn* node, double number) {
  const sComplex* literal = LiteralOf<sComplex>(node);
  return literal != nullptr && literal->data == scalar_val{number, 0};
}

// A mark that no variable bears yet. A walk that puts it on the variables that it meets tells them
// from the rest without first going over them all to clear a mark of its own.
std::uint64_t NewMark();

// Whether two atoms are the same variable, or constants that nothing can tell apart.
bool SameAtom(asn* a, asn* b);

}  // namespace rekon
