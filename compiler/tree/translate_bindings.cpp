// Names, lambdas and lets.
#include <algorithm>

#include "compiler/tree/compilation.h"
#include "compiler/tree/translate_context.h"
#include "platform/values/constructors.h"
#include "platform/values/machine_stack.h"
#include "platform/values/names.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

// Puts the bindings of a let in the order written, but each after those that it refers to.
class BindingOrder {
 public:
  struct Binding {
    asn_variable* variable;
    asn* value = nullptr;
    std::vector<asn_variable*> references{};
  };

  explicit BindingOrder(const std::vector<Binding>& bindings) {
    for (const Binding& binding : bindings) pending_.emplace(binding.variable, &binding);
    for (const Binding& binding : bindings) Visit(binding.variable);
  }

  // Bindings that refer to one another exist before any is computed: a function as its closure, and
  // anything else as a zero.
  asn_list statements() const {
    asn_list first, then;
    for (const Binding* binding : ordered_) {
      asn_variable* variable = binding->variable;
      if (!variable->recursive) {
        then.push_back(MakeLet(variable, binding->value));
      } else if (binding->value->kind == NodeKind::kLambda && !variable->split) {
        first.push_back(MakeLet(variable, binding->value));
      } else {
        then.push_back(MakeSetf(variable, binding->value));
        first.push_back(MakeLet(variable, MakeLiteral(sComplexZero)));
      }
    }
    first.insert(first.end(), then.begin(), then.end());
    return first;
  }

 private:
  void Visit(asn_variable* variable) {
    check_machine_stack();
    const auto cycle = std::ranges::find(path_, variable);
    std::for_each(cycle, path_.end(), [](asn_variable* member) { member->recursive = true; });
    const auto found = pending_.extract(variable);
    if (found.empty()) return;

    path_.push_back(variable);
    for (asn_variable* reference : found.mapped()->references) Visit(reference);
    path_.pop_back();
    ordered_.push_back(found.mapped());
  }

  std::unordered_map<asn_variable*, const Binding*> pending_;
  std::vector<asn_variable*> path_;
  std::vector<const Binding*> ordered_;
};

}  // namespace

asn_variable* TranslateContext::Declare(sAnyval* name) const {
  sIdentifier* identifier = as<sIdentifier>(name);
  if (identifier == nullptr || is_named(name, dotdot_STRING))
    ThrowCompileError("Cannot be defined");
  return variables->by_identifier[identifier] = MakeVariable(Part::kUnited, identifier);
}

asn* TranslateContext::TranslateIdentifier(sIdentifier* identifier) const {
  if (is_named(identifier, dotdot_STRING)) return MakeLiteral(dotdot_sUnIdent);
  if (is_named(identifier, not_available_STRING)) return MakeLiteral(not_available_sUnIdent);
  const auto found = variables->by_identifier.find(identifier);
  if (found == variables->by_identifier.end()) {
    return Raise(aString::mk(current_compilation->gc, "undefined variable"), identifier->_error);
  }
  return variables->references.emplace_back(found->second);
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
  for (sAnyval* name : elements(form->_bvs)) lambda->parameters.push_back(Declare(name));
  ++function->inner_lambdas;

  asn_list statements;
  for (sAnyval* name : elements(form->_local_vars)) {
    statements.push_back(MakeLet(Declare(name), MakeLiteral(sComplexZero)));
  }
  const TranslateContext inside{variables, lambda, nullptr, 0, guarded, symbolic};
  statements.push_back(inside.TranslateBody(form->_body));
  lambda->body = MakeBody(std::move(statements));
  return lambda;
}

asn* TranslateContext::TranslateLet(const sLet& form) const {
  std::vector<BindingOrder::Binding> bindings;
  for (sAnyval* definition : elements(form._defns)) {
    bindings.push_back({Declare(as<sDefn>(definition)->_lhs)});
  }
  auto binding = bindings.begin();
  for (sAnyval* definition : elements(form._defns)) {
    const std::vector<asn_variable*>& references = variables->references;
    const std::size_t first = references.size();
    binding->value = TranslateNode(as<sDefn>(definition)->_compiled_value);
    binding->references.assign(references.begin() + first, references.end());
    ++binding;
  }
  asn* body = TranslateNode(form._expr);  // It may assign the variables, which the order looks at.
  asn_list statements = BindingOrder(bindings).statements();
  statements.push_back(body);
  return MakeBody(std::move(statements));
}

}  // namespace rekon
