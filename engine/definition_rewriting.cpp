#include "engine/definition_rewriting.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "engine/left_side.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "support/sexp.h"
#include "support/suffixes.h"
#include "support/value_helpers.h"

namespace rekon {
namespace {

// Whether `expression` is a list headed by a name other than `keyword`, which no pattern of a
// `keyword` form matches. Most expressions are, and this look at their heads costs less than the
// pattern's refusal.
bool calls_other_than(const sAnyval* expression, std::string_view keyword) {
  const auto* list = as<sList>(expression);
  const auto* head =
      list != nullptr && list->_list != nullptr ? as<sIdentifier>(list->_list->_hd) : nullptr;
  return head != nullptr && head->name() != keyword;
}

class Rewriter {
 public:
  Rewriter(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs)
      : alloc_(alloc),
        lhs_(lhs),
        own_name_{lhs, nullptr},
        left_(left_side(alloc, lhs)),
        names_(defined_names()),
        fallbacks_(alloc) {
    sAnyval* operand = symbolic_operand(rhs);
    symbolic_ = operand != nullptr;
    rhs_ = symbolic_ ? operand : rhs;
    is_alias_ = is<sIdentifier>(lhs) && is<sIdentifier>(rhs_);
    if (symbolic_ && is_alias_ && values_equal(lhs, rhs_)) {
      rhs_ = aSymbolicExpression::mk(alloc, as<sIdentifier>(lhs)->name());
    }
  }

  RewrittenDefinition rewrite() {
    if (arrays() != nullptr) prepare_arrays();
    const bool is_plot = is_call(rhs_, plot_STRING);
    if (is_plot) bind_plot_variables();
    sAnyval* expression = names_ != nullptr ? definition() : evaluation(is_plot);
    return {expression, fallbacks_.cells(), is_plot};
  }

 private:
  template <class... Arguments>
  sAnyval* build(const char* text, Arguments... arguments) const {
    return sexp_build(alloc_, text, arguments...);
  }

  // A name on its own, which most left sides are, and nothing, for an evaluation, need no
  // analysis: the rewriting makes no more of them than the name itself.
  static std::optional<LeftSide> left_side(IovAllocator* alloc, sAnyval* lhs) {
    if (lhs == nullptr || is<sIdentifier>(lhs)) return std::nullopt;
    return std::optional<LeftSide>(std::in_place, alloc, lhs);
  }

  const sCons* arrays() const { return left_ ? left_->arrays() : nullptr; }

  // Without arrays these are the names of the left side as it has them: the rewriting only reads
  // them, and copies them where they go into the definition, so a copy here would die at once. So
  // the one name of a left side that is a name on its own lies in the rewriter.
  const sCons* defined_names() const {
    if (!left_) return lhs_ != nullptr ? &own_name_ : nullptr;
    return left_->arrays() == nullptr ? left_->identifiers() : left_->defined_names();
  }

  // The list of the elements, as "(%a ...)" builds it. The forms that every definition makes are
  // put together this way, without reading a template and spelling their keywords anew.
  sList* list(std::initializer_list<sAnyval*> elements) const {
    return aList::mk(alloc_, make_chain(alloc_, elements));
  }

  void fall_back(sAnyval* name, sAnyval* value) {
    fallbacks_.append(build("(%a %a)", name, value));
  }

  // An array need not exist yet, and its right side reads it under another name.
  void prepare_arrays() {
    for (sAnyval* array : elements(left_->arrays())) {
      fall_back(array, aUnitedValue::mk(alloc_, sIndeterminateUnitZero, make_matrix(alloc_, 1, 1)));
    }
    rhs_ = map_leaves(alloc_, rhs_, [&](sAnyval* leaf) {
      return left_->defines_array(leaf) ? add_rhs_suffix_if_id(alloc_, leaf) : leaf;
    });
  }

  void bind_plot_variables() {
    VariableCollector collector(alloc_, VariableCollector::kTakeHeads);
    collector.search(rhs_);
    sAnyval* unbound = aString::mk(alloc_, "-plotvar");
    for (sAnyval* variable : elements(collector.variables())) fall_back(variable, unbound);
  }

  sAnyval* evaluation(bool is_plot) const {
    return in_mode(alloc_, symbolic_, is_plot ? build("(-RANGE_LOOP_PROTECT %a)", rhs_) : rhs_);
  }

  sAnyval* definition() {
    // A name on its own, which most left sides are, has a single binding, held here.
    std::optional<Binding> single;
    Bindings many;
    if (is_recursive()) {
      single = recursive_binding();
    } else if (!left_) {
      single = Binding{lhs_, bound_right_side(alloc_, rhs_, symbolic_)};
    } else {
      many = left_->bindings(rhs_, symbolic_);
    }
    const std::span<const Binding> bindings = single ? std::span(&*single, 1) : std::span(many);
    // (-mkListOfUV ^names)
    sAnyval* values = rewrite_let(
        bindings, ChainBuilder(alloc_).append(mkListOfUV_sUnIdent).append_all(names_).list());
    if (arrays() != nullptr) return range_loop(values);
    // Only an alias may take a range whole: (-RANGE_LOOP_PROTECT values), else with ().
    if (is_alias_) return list({range_loop_protect_sUnIdent, values});
    return list({range_loop_protect_sUnIdent, list({}), values});
  }

  bool is_recursive() const {
    sAnyval* body = nullptr;
    sCons* parameters = nullptr;
    return names_->_tl == nullptr && arrays() == nullptr &&
           !calls_other_than(rhs_, lambda_STRING) &&
           sexp_match(rhs_, "(-lambda (%...) %a)", &parameters, &body) &&
           contains_call(body, as<sIdentifier>(names_->_hd)->name());
  }

  // A function that calls its own name means the earlier function of that name, and itself only
  // when there is none.
  Binding recursive_binding() {
    sAnyval* f = names_->_hd;
    sAnyval* function = in_mode(alloc_, symbolic_, rhs_);
    sAnyval* earlier = symbolic_ ? in_mode(alloc_, true, f) : add_f_suffix_if_id(alloc_, f);
    if (!symbolic_) fall_back(earlier, aString::mk(alloc_, "-undefined"));
    return {f, build("(-ov_if (IsLambda %a) %a (-let ((%a %a)) %a))", earlier, function, f,
                     function, f)};
  }

  // `body` under the bindings, the first outermost. They are calls because a name that a "-let"
  // binds would be seen by its own value.
  sAnyval* rewrite_let(std::span<const Binding> bindings, sAnyval* body) const {
    for (auto binding = bindings.rbegin(); binding != bindings.rend(); ++binding) {
      const auto [target, value] = *binding;
      if (const auto* part = as<sList>(target)) {
        sAnyval* array = list_nth(part->_list, 1);
        body = build("((-lambda (%a) (-sequence ((-localassign %a %a) %a))) %a)", array, target,
                     value, body, array);
      } else {
        // ((-lambda (target) body) value)
        body = list({list({lambda_sUnIdent, list({target}), body}), value});
      }
    }
    return body;
  }

  // The loop hands each turn's values to the next, twice over. Names that are defined whole take
  // part through parameters that nothing reads.
  sAnyval* range_loop(sAnyval* turn) const {
    ChainBuilder targets(alloc_), sources(alloc_), zeros(alloc_);
    for (sAnyval* array : elements(left_->arrays())) {
      targets.append(array);
      sources.append(add_rhs_suffix_if_id(alloc_, array));
    }
    for (int k = list_length(left_->identifiers()) - 1; k >= 0; --k) {
      targets.append(aIdentifier::mk(alloc_, "-dummy-ca1-" + std::to_string(k)));
      sources.append(aIdentifier::mk(alloc_, "-dummy-ca2-" + std::to_string(k)));
      zeros.append(sComplexZero);
    }
    const sCons* indices = left_->index_variables();
    return build(
        "(-RANGE_LOOP_PROTECT (^%c ^%c) (-range_loop (-mkListOfUV ^%c) (-mkListOfUV ^%c)"
        " (-mkListOfUV ^%c) (-lambda (^%c ^%c ^%c) %a) ORIGIN))",
        indices, names_, left_->matrix_definitions(symbolic_), zeros.cells(), indices,
        targets.cells(), sources.cells(), indices, turn);
  }

  IovAllocator* alloc_;
  sAnyval* lhs_;
  const sCons own_name_;
  const std::optional<LeftSide> left_;
  const sCons* names_;
  sAnyval* rhs_;
  bool symbolic_;
  bool is_alias_;
  ChainBuilder fallbacks_;
};

}  // namespace

// The form is read directly, as the pattern "(-SYMBOLIC_EVAL %a)" would take it: the keyword may
// be a name or a text, and a list of the keyword alone has no operand.
sAnyval* symbolic_operand(sAnyval* expression) {
  const auto* list = as<sList>(expression);
  const sCons* cells = list != nullptr ? list->_list : nullptr;
  if (cells == nullptr) return nullptr;
  const sCons* rest = cells->_tl;
  return is_word(cells->_hd, symbolic_eval_STRING) && rest != nullptr && rest->_tl == nullptr
             ? rest->_hd
             : nullptr;
}

sCons* names_defined_by(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs) {
  // A name on its own, which most left sides are, defines just that name.
  if (const auto* name = as<sIdentifier>(lhs)) {
    return make_list(alloc, symbolic_operand(rhs) != nullptr ? add_s_suffix_id(alloc, name) : lhs);
  }
  sCons* names = LeftSide(alloc, lhs).defined_names();
  if (symbolic_operand(rhs) == nullptr) return names;
  return list_map(alloc, names, [&](sAnyval* name) { return add_s_suffix_if_id(alloc, name); });
}

std::optional<std::string_view> name_defined_by(sAnyval* lhs, sAnyval* rhs, std::string& room) {
  return name_defined_by(lhs, symbolic_operand(rhs) != nullptr, room);
}

std::optional<std::string_view> name_defined_by(sAnyval* lhs, bool symbolic, std::string& room) {
  const auto* name = as<sIdentifier>(lhs);
  if (name == nullptr) return std::nullopt;
  if (!symbolic) return name->name();
  // add_s_suffix_id spells the new identifier from the old text up to its first null.
  room.assign(name->_name->data.val);
  room += s_suffix;
  return room;
}

RewrittenDefinition rewrite_definition(IovAllocator* alloc, sAnyval* lhs, sAnyval* rhs) {
  return Rewriter(alloc, lhs, rhs).rewrite();
}

}  // namespace rekon
