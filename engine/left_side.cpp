#include "engine/left_side.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"
#include "support/conversions.h"
#include "support/sexp.h"

namespace rekon {
namespace {

struct MatrixForm {
  int rows;
  int columns;
  sCons* cells;  // Row by row. There may be too few or too many.

  std::int64_t size() const { return rows > 0 && columns > 0 ? std::int64_t{rows} * columns : 0; }

  // Calls `visit(cell, k)` for the cells that are there and belong.
  template <class Visit>
  void for_each_cell(Visit visit) const {
    int k = 0;
    for (const sCons* cell = cells; cell != nullptr && k < size(); cell = cell->_tl) {
      visit(cell->_hd, k++);
    }
  }
};

std::optional<MatrixForm> matrix_form(sAnyval* value) {
  sAnyval *rows = nullptr, *columns = nullptr;
  sCons* cells = nullptr;
  if (!sexp_match(value, "(-mkMatrix %a %a %...)", &rows, &columns, &cells) || rows == nullptr) {
    return std::nullopt;
  }
  return MatrixForm{value_to_int(rows, false), value_to_int(columns, false), cells};
}

struct SubscriptForm {
  sIdentifier* array = nullptr;
  sList* indices = nullptr;
};

std::optional<SubscriptForm> subscript_form(sAnyval* value) {
  SubscriptForm form;
  const bool matches = sexp_match(value, "(-SUBSCRIPT %i %l)", &form.array, &form.indices);
  return matches && form.indices != nullptr ? std::optional(form) : std::nullopt;
}

}  // namespace

sAnyval* in_mode(IovAllocator* alloc, bool symbolic, sAnyval* expression) {
  return symbolic ? aList::mk(alloc, make_list(alloc, symbolic_eval_sUnIdent, expression))
                  : expression;
}

LeftSide::LeftSide(IovAllocator* alloc, sAnyval* lhs) : alloc_(alloc), lhs_(lhs), indices_(alloc) {
  // A name on its own, which most left sides are, defines just that name.
  if (is<sIdentifier>(lhs)) {
    identifiers_ = Cons::mk(alloc_, lhs, nullptr);
  } else {
    analyze_lhs(lhs);
  }
}

void LeftSide::analyze_lhs(sAnyval* target) {
  check_machine_stack();
  if (const auto* identifier = as<sIdentifier>(target)) {
    const std::string_view name = identifier->name();
    if (array_names_.contains(name) || !identifier_names_.insert(name)) return;
    identifiers_ = Cons::mk(alloc_, target, identifiers_);
  } else if (const auto matrix = matrix_form(target)) {
    matrix->for_each_cell([&](sAnyval* cell, int) { analyze_lhs(cell); });
  } else if (const auto part = subscript_form(target)) {
    const std::string_view name = part->array->name();
    if (identifier_names_.contains(name)) return;
    indices_.append_all(part->indices->_list);
    if (!array_names_.insert(name)) return;
    arrays_ = Cons::mk(alloc_, part->array, arrays_);
    first_indices_ = Cons::mk(alloc_, part->indices, first_indices_);
  } else if (target != nullptr) {
    throw "cannot be defined";
  }
}

sCons* LeftSide::defined_names() const { return cAppendToList(alloc_, arrays_, identifiers_); }

bool LeftSide::defines_array(const sAnyval* value) const {
  const auto* identifier = as<sIdentifier>(value);
  return identifier != nullptr && array_names_.contains(identifier->name());
}

sCons* LeftSide::matrix_definitions(bool symbolic) const {
  const sCons* indices = first_indices_;
  return list_map(alloc_, arrays_, [&](sAnyval* array) {
    const sCons* own_indices = as<sList>(std::exchange(indices, indices->_tl)->_hd)->_list;
    const sCons* pattern = list_map(alloc_, own_indices, [](sAnyval* index) -> sAnyval* {
      return is<sIdentifier>(index) && !is_named(index, dotdot_STRING) ? index : sComplexZero;
    });
    sAnyval* earlier = in_mode(alloc_, symbolic, sexp_build(alloc_, "(-MATRIX_DEF %a)", array));
    return sexp_build(alloc_, "(-mkListOfUV %a (-mkListOfUV ^%c))", earlier, pattern);
  });
}

sCons* LeftSide::index_variables() const {
  VariableCollector collector(alloc_, VariableCollector::kSkipHeads, array_names_);
  collector.search_all(indices_.cells());
  return collector.variables();
}

// Takes a matrix of targets apart. Every value is first held under a name of its own.
class LeftSide::Binder {
 public:
  Binder(const LeftSide& left, bool symbolic)
      : left_(left), alloc_(left.alloc_), symbolic_(symbolic) {}

  Bindings bind(sAnyval* lhs, sAnyval* rhs) {
    // A name on its own is bound to the right side, with nothing to take apart or to order.
    if (is<sIdentifier>(lhs)) return {{lhs, right_side(rhs)}};
    if (matrix_form(lhs)) {
      distribute(lhs, rhs);
    } else {
      assign(lhs, right_side(rhs));
    }
    // Backwards, so that the first target is bound last. Parts come before names, whose earlier
    // values their subscripts may read.
    held_.insert(held_.end(), parts_.rbegin(), parts_.rend());
    held_.insert(held_.end(), names_.rbegin(), names_.rend());
    return std::move(held_);
  }

 private:
  sAnyval* right_side(sAnyval* value) const { return bound_right_side(alloc_, value, symbolic_); }

  void distribute(sAnyval* target, sAnyval* value) {
    check_machine_stack();
    const auto targets = matrix_form(target);
    if (!targets) return assign(target, hold(value));

    const auto values = matrix_form(value);
    if (values && values->rows == targets->rows && values->columns == targets->columns &&
        list_length(values->cells) == values->size()) {
      const sCons* next_item = values->cells;
      targets->for_each_cell([&](sAnyval* cell, int) {
        distribute(cell, std::exchange(next_item, next_item->_tl)->_hd);
      });
    } else {
      sAnyval* whole = hold(value);
      targets->for_each_cell([&](sAnyval* cell, int k) {
        distribute(cell, sexp_build(alloc_, "(-SUBSCRIPT %a ((-plus %a ORIGIN) (-plus %a ORIGIN)))",
                                    whole, make_number(alloc_, k / targets->columns),
                                    make_number(alloc_, k % targets->columns)));
      });
    }
  }

  sAnyval* hold(sAnyval* value) {
    const std::string number = held_.empty() ? "" : std::to_string(held_.size());
    sAnyval* name = aIdentifier::mk(alloc_, "-RHS" + number);
    held_.push_back({name, right_side(value)});
    return name;
  }

  void assign(sAnyval* target, sAnyval* value) {
    if (is<sIdentifier>(target) && !left_.defines_array(target)) names_.push_back({target, value});
    const auto part = subscript_form(target);
    if (!part || !left_.defines_array(part->array)) return;
    sAnyval* column = nullptr;
    if (sexp_match(part->indices, "(.. %a)", &column) && column != nullptr) {
      target = aList::mk(alloc_, make_list(alloc_, colref_sUnIdent, part->array, column),
                         as<sList>(target)->_error);
    }
    parts_.push_back({target, value});
  }

  const LeftSide& left_;
  IovAllocator* alloc_;
  bool symbolic_;
  Bindings held_;
  Bindings parts_;
  Bindings names_;
};

Bindings LeftSide::bindings(sAnyval* rhs, bool symbolic) const {
  return Binder(*this, symbolic).bind(lhs_, rhs);
}

sAnyval* bound_right_side(IovAllocator* alloc, sAnyval* rhs, bool symbolic) {
  if (!is_call(rhs, lambda_STRING) && contains_call(rhs, return_STRING)) {
    rhs = sexp_build(alloc, "((-lambda () %a))", rhs);
  }
  return in_mode(alloc, symbolic, rhs);
}

}  // namespace rekon
