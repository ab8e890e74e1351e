// Subscripts and assignments.
#include <algorithm>

#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/translate_context.h"
#include "platform/values/constructors.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

struct Accessors {
  std::string_view name;
  asn_operator* getter;
  asn_operator* setter;
};

constexpr Accessors kElement{"-aref1", &asn_op_aref_1, &asn_op_setAref1};
constexpr Accessors kCell{"-aref2", &asn_op_aref_2, &asn_op_setAref2};
constexpr Accessors kColumn{colref_STRING, &asn_op_colref, &asn_op_setcol};
constexpr Accessors kSymbolic{"-symbolic_subscript", nullptr, &asn_op_setSymAref};

// A part of an array.
struct Access {
  const Accessors* accessors = nullptr;
  sAnyval* array = nullptr;
  const sCons* subscripts = nullptr;
  LocationTag location = 0;
};

Access AccessOf(const sSubscript& form) {
  const sCons* subscripts = form.subs->_list;
  const bool whole_column = subscripts != nullptr && is_named(subscripts->_hd, dotdot_STRING);
  if (whole_column) subscripts = subscripts->_tl;
  const bool single = subscripts != nullptr && subscripts->_tl == nullptr;
  return {!single        ? &kCell
          : whole_column ? &kColumn
                         : &kElement,
          form.matrix, subscripts, form._error};
}

// The part of an array that the target of an assignment names; no accessors when it names none.
Access AccessOfTarget(sAnyval* target) {
  if (const sSubscript* subscript = as<sSubscript>(target)) return AccessOf(*subscript);
  const sApply* call = as<sApply>(target);
  if (call == nullptr || call->_a == nullptr) return {};
  std::string_view name;
  if (const sFunction* function = as<sFunction>(call->_f)) name = function->name();
  if (const sIdentifier* unresolved = as<sIdentifier>(call->_f)) name = unresolved->name();
  for (const Accessors* accessors : {&kElement, &kCell, &kColumn, &kSymbolic}) {
    if (name.starts_with(accessors->name))
      return {accessors, call->_a->_hd, call->_a->_tl, call->_error};
  }
  return {};
}

// Appends a let of `value` to `statements`, and answers its variable.
asn* Name(asn* value, asn_list& statements) {
  asn_variable* variable = MakeVariable();
  statements.push_back(MakeLet(variable, value));
  return variable;
}

asn_list Prefixed(asn_list front, const asn_list& rest) {
  front.insert(front.end(), rest.begin(), rest.end());
  return front;
}

}  // namespace

// Here and in an assignment the array's variable is read after the subscripts have been computed.
// Holding on to the array across them would be a second name for it, and the next store would copy.
asn* TranslateContext::TranslateSubscript(const sSubscript& form) const {
  const Access access = AccessOf(form);
  asn_list statements;
  asn* array = TranslateNode(access.array);
  if (array->kind != NodeKind::kVariable) array = Name(array, statements);
  asn_list subscripts = TranslateList(access.subscripts);
  for (asn*& subscript : subscripts) subscript = Name(subscript, statements);
  statements.push_back(
      ApplyBuiltIn(*access.accessors->getter, Prefixed({array}, subscripts), access.location));
  return MakeBody(std::move(statements));
}

// All the code of one compilation counts from one constant origin, so that a function can be
// inlined anywhere. An index with any other origin is converted.
asn* TranslateContext::TranslateOriginate(sAnyval* index, sAnyval* origin,
                                          LocationTag location) const {
  asn* position = TranslateNode(index);
  asn* own = TranslateNode(origin);
  asn_anyval*& common = current_compilation->origin;
  if (common == nullptr)
    common = LiteralOf<sComplex>(own) ? as<asn_anyval>(own) : MakeLiteral(sComplexZero);
  if (SameAtom(own, common)) return position;
  asn* offset = ApplyBuiltIn(asn_op_minus, {position, own}, location);
  return ApplyBuiltIn(asn_op_plus, {offset, common}, location);
}

// M[i][j] <- x is M <- set(set(x, M[i], j), M, i), and yields x.
asn* TranslateContext::TranslateAssignment(const sLocalAssign& form) const {
  asn* value = TranslateNode(form._rhs);

  std::vector<Access> path;
  sAnyval* root = form._lhs;
  for (Access step; (step = AccessOfTarget(root)).accessors != nullptr; root = step.array) {
    path.push_back(step);
  }
  std::ranges::reverse(path);
  const auto unreadable = [&](const Access& step) {
    return !step.accessors->getter && &step != &path.back();
  };
  asn_variable* variable = is<sIdentifier>(root) ? as<asn_variable>(TranslateNode(root)) : nullptr;
  if (variable == nullptr || std::ranges::any_of(path, unreadable)) {
    return Raise(aString::mk(current_compilation->gc, "illegal assignment"), 0);
  }
  if (path.empty()) return MakeSetf(variable, value);

  TranslateContext numeric = *this;
  numeric.symbolic = false;
  asn_list statements;
  value = Name(value, statements);
  std::vector<asn_list> subscripts;
  for (const Access& step : path) {
    for (asn*& subscript : subscripts.emplace_back(numeric.TranslateList(step.subscripts))) {
      subscript = Name(subscript, statements);
    }
  }
  asn_list arrays{variable};
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    asn_list args = Prefixed({arrays[i]}, subscripts[i]);
    arrays.push_back(
        Name(ApplyBuiltIn(*path[i].accessors->getter, args, path[i].location), statements));
  }
  asn* stored = value;
  for (std::size_t i = path.size(); i-- > 0;) {
    asn_list args = Prefixed({stored, arrays[i]}, subscripts[i]);
    stored = Name(ApplyBuiltIn(*path[i].accessors->setter, args, path[i].location), statements);
  }
  statements.insert(statements.end(), {MakeSetf(variable, stored), value});
  return MakeBody(std::move(statements));
}

}  // namespace rekon
