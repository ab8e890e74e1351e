// The actions of the request walker: they decide what kind of region a request is, and build what
// the engine is to receive for it.
#pragma once

#include "frontend/state_kind.h"
#include "interfaces/server.h"

namespace rekon {

class PPNode;

// It serves one walk, and lives on the stack, where the collector sees it. An action that finds a
// rule broken throws PPError.
class CProcessor {
 public:
  CProcessor(const PPNode& node, srkComputeRequest* request);

  void define(sAnyval* lhs, sAnyval* rhs);
  void globalDefine(sAnyval* lhs, sAnyval* rhs);
  void evaluate(sAnyval* expression);
  void given();
  // A bare expression, which is not computed.
  void expression();

  // The chain a < b < c is the operand a, then (<, b), then (<, c).
  void setConstraintOperand(sAnyval* operand) { left_operand_ = operand; }
  void addConstraint(sAnyval* op, sAnyval* right);
  void surplusOperands();
  void finishConstraint();

  // Bracket the body of a lambda.
  void setLambdaParams(sAnyval* parameters);
  void endLambda() { lambdas_ = lambdas_->_tl; }

  // The expression that stands for `call`, of a block-closing function, with the walked
  // `arguments`.
  sAnyval* blockClose(sAnyval* call, sCons* arguments);

  IovAllocator* allocator() const { return alloc_; }

  StateKind kind() const { return kind_; }
  // For relations, an evaluation of the list of their items (kind -sub left right), newest first.
  srkComputeRequest* request() const { return request_; }
  // The definition that goes right before the request; null when none is needed.
  srkComputeRequest* auxiliary() const { return auxiliary_; }

 private:
  srkComputeRequest* definition(sAnyval* lhs, sAnyval* rhs) const;
  srkComputeRequest* writeRequest(sAnyval* lhs, sAnyval* rhs) const;

  const PPNode& node_;
  IovAllocator* const alloc_;
  const bool in_block_;
  const bool optimize_;
  StateKind kind_ = StateKind::kStandard;
  srkComputeRequest* request_;
  srkComputeRequest* auxiliary_ = nullptr;
  sCons* lambdas_ = nullptr;  // The parameter lists around the walk's place, innermost first.
  sCons* relation_items_ = nullptr;
  sAnyval* left_operand_ = nullptr;
};

}  // namespace rekon
