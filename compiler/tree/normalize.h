// A-normal form: every operand is an atom, and every intermediate result has a variable.
//
// This is also where quantities come apart. An assigned variable becomes a value variable and a
// unit variable, and a call of a built-in becomes a unit computation and a value computation.
#pragma once

#include "compiler/tree/nodes.h"

namespace rekon {

// Gives `lambda`, and every lambda inside it, its code.
void NormalizeTree(asn_lambda* lambda);

// Whether normalising `node` as an operand gives back `node` itself, and emits nothing. Inline, as
// it is asked of nearly every operand.
inline bool NormalizesToItself(asn* node) {
  const asn_variable* variable = as<asn_variable>(node);
  if (variable == nullptr) return node->is_atom();
  // Read gives the parts of a split variable, and the constant that a renaming stands for;
  // NormalizeToValue copies an assigned variable.
  const asn* bound = variable->bound_value;
  return !variable->split && !variable->assigned &&
         (bound == nullptr || bound->kind != NodeKind::kAnyval);
}

// Turns trees into statements at the end of `out`, which is code of `owner`. An application that
// has no place of its own in the source stands at `site`.
class Normalizer {
 public:
  Normalizer(asn_lambda* owner, Code& out, Site site = {})
      : owner_(owner), out_(out), site_(site) {}

  // Emits all but the last step of `node`, and answers that step: the value for a statement. The
  // caller is its continuation, and must name it, assign it or run it before emitting anything
  // else.
  asn* normalize(asn* node);
  // Emits all of `node`, and answers an atom whose value nothing later can change.
  asn* NormalizeToValue(asn* node);
  // Emits all of `node` for its effects.
  void NormalizeStatement(asn* node);

  // Puts a variable in the owner's frame.
  void Adopt(asn_variable* variable);
  void BindParameter(asn_variable* parameter);

 private:
  asn* NormalizeApply(asn_apply* call);
  asn* NormalizeIf(asn_if* conditional);
  asn* Read(asn_variable* variable);
  asn* Assign(asn_variable* target, asn* tree);
  void Bind(asn_variable* variable, asn* value);
  void BindParts(asn_variable* variable);

  asn_lambda* owner_;
  Code& out_;
  Site site_;
};

}  // namespace rekon
