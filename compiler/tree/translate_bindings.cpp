// Names, lambdas and lets.
#include <algorithm>
#include <climits>

#include "compiler/tree/compilation.h"
#include "compiler/tree/translate_context.h"
#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

// Puts the bindings of a let in the order written, but each after those that it refers to. Those
// that lead to one another, directly or not, form a group (Tarjan's strongly connected components).
class BindingOrder {
 public:
  struct Binding {
    asn_variable* variable;
    asn* value = nullptr;
    std::vector<asn_variable*> references{};
    int rank = kUnvisited;  // In the order of the visits.
  };

  explicit BindingOrder(std::vector<Binding>& bindings) {
    for (Binding& binding : bindings) pending_.emplace(binding.variable, &binding);
    for (const Binding& binding : bindings) Visit(binding.variable);
  }

  asn_list statements;

 private:
  static constexpr int kUnvisited = -1;

  // Answers the least rank of a pending binding that the variable leads to.
  int Visit(asn_variable* variable) {
    check_machine_stack();
    const auto found = pending_.find(variable);
    if (found == pending_.end()) return INT_MAX;
    Binding& binding = *found->second;
    if (binding.rank != kUnvisited) return binding.rank;

    const std::size_t first = finished_.size();
    binding.rank = visits_++;
    int least = INT_MAX;
    for (asn_variable* reference : binding.references) least = std::min(least, Visit(reference));
    variable->recursive = least <= binding.rank;
    finished_.push_back(&binding);
    if (least < binding.rank) return least;

    Close(std::span(finished_).subspan(first));
    finished_.resize(first);
    return INT_MAX;
  }

  // The members of a cycle exist before any is computed: a function as its closure, and anything
  // else as a zero.
  void Close(std::span<const Binding* const> group) {
    asn_list computations;
    for (const Binding* binding : group) {
      asn_variable* variable = binding->variable;
      pending_.erase(variable);
      if (!variable->recursive || (as<asn_lambda>(binding->value) && !variable->split)) {
        statements.push_back(MakeLet(variable, binding->value));
      } else {
        computations.push_back(MakeSetf(variable, binding->value));
        statements.push_back(MakeLet(variable, MakeLiteral(sComplexZero)));
      }
    }
    statements.insert(statements.end(), computations.begin(), computations.end());
  }

  std::unordered_map<asn_variable*, Binding*> pending_;  // Those whose group is not yet closed.
  std::vector<const Binding*> finished_;
  int visits_ = 0;
};

}  // namespace

asn_variable* TranslateContext::Declare(sAnyval* name) const {
  sIdentifier* identifier = as<sIdentifier>(name);
  if (identifier == nullptr || is_named(name, dotdot_STRING))
    ThrowCompileError("Cannot be defined");
  asn_variable* variable = MakeVariable(Part::kUnited, identifier);
  variable->owner = function;
  return translation->variables[identifier] = variable;
}

asn* TranslateContext::TranslateIdentifier(sIdentifier* identifier) const {
  if (is_named(identifier, dotdot_STRING)) return MakeLiteral(dotdot_sUnIdent);
  if (is_named(identifier, not_available_STRING)) return MakeLiteral(not_available_sUnIdent);
  const auto found = translation->variables.find(identifier);
  if (found == translation->variables.end()) {
    return Raise(aString::mk(current_compilation->gc, "undefined variable"), identifier->_error);
  }
  found->second->captured |= found->second->owner != function;
  return translation->references.emplace_back(found->second);
}

asn* TranslateContext::TranslateLambda(sLambda* form) const {
  if (form->_body != nullptr &&
      (form->_body->type == tAnyvalVec || form->_flags & kLambdaCompiledUnit)) {
    return MakeLiteral(form);
  }
  auto* lambda = new asn_lambda;
  lambda->source = form;
  lambda->flags = form->_flags;
  lambda->units_off = symbolic;
  const TranslateContext inside{translation, lambda, nullptr, 0, guarded, symbolic};
  for (sAnyval* name : elements(form->_bvs)) lambda->parameters.push_back(inside.Declare(name));
  ++function->inner_lambdas;

  asn_list statements;
  for (sAnyval* name : elements(form->_local_vars)) {
    statements.push_back(MakeLet(inside.Declare(name), MakeLiteral(sComplexZero)));
  }
  statements.push_back(inside.TranslateBody(form->_body));
  lambda->body = MakeBody(std::move(statements));
  return lambda;
}

asn* TranslateContext::TranslateLet(const sLet& form) const {
  const int lambdas_before = function->inner_lambdas;
  const std::size_t first_exit = translation->exits.size();
  std::vector<BindingOrder::Binding> bindings;
  for (sAnyval* definition : elements(form._defns)) {
    bindings.push_back({Declare(as<sDefn>(definition)->_lhs)});
  }
  auto binding = bindings.begin();
  for (sAnyval* definition : elements(form._defns)) {
    const std::vector<asn_variable*>& references = translation->references;
    const std::size_t first = references.size();
    binding->value = TranslateNode(as<sDefn>(definition)->_compiled_value);
    binding->references.assign(references.begin() + first, references.end());
    ++binding;
  }
  asn* body = TranslateNode(form._expr);  // It may assign the variables, which the order looks at.
  asn_list statements = BindingOrder(bindings).statements;
  statements.push_back(body);
  asn* tree = MakeBody(std::move(statements));

  // The closures of each turn of a loop must have the variables of that turn to themselves.
  const auto captured = [](const auto& each) { return each.variable->captured; };
  const bool needs_frame = repeated && function->inner_lambdas > lambdas_before &&
                           std::ranges::any_of(bindings, captured);
  return needs_frame ? InOwnFrame(tree, first_exit) : tree;
}

}  // namespace rekon
