/*
 * Runs the stages over one value, from translation to emission, and turns whatever they throw into
 * an error value. The stages share `current_compilation`, which is set just while a Running lives
 * and so also reveals a nested call. The arena lives equally long, so the tree is gone by the time
 * the caller has the result.
 */
#include "compiler/tree/driver.h"

#include "compiler/source/function_lookup.h"
#include "compiler/tree/compilation.h"
#include "compiler/tree/emit.h"
#include "compiler/tree/normalize.h"
#include "compiler/tree/optimize.h"
#include "compiler/tree/translate.h"
#include "platform/values/constructors.h"
#include "platform/values/shared.h"
#include "support/list.h"

namespace rekon {
namespace {

bool flow_graph_enabled = true;

// A compilation, from its start to its end.
class Running {
 public:
  explicit Running(Compilation compilation) : compilation_(compilation) {
    current_compilation = &compilation_;
  }
  // Members are destroyed after this body, so the pointer is cleared before the arena is freed.
  ~Running() { current_compilation = nullptr; }

 private:
  Compilation compilation_;
  ArenaMark arena_;
};

sAnyval* RunStages(sAnyval* value) {
  asn* tree = TranslateTopLevel(value);
  if (LiteralOf<sLambda>(tree) != nullptr) return value;  // It is compiled already.
  asn_lambda* root = as<asn_lambda>(tree);
  // The later stages take a lambda, so any other expression becomes the body of one without
  // parameters, and only the emitted body is returned.
  if (!is<sLambda>(value)) {
    root = new asn_lambda;
    root->body = tree;
  }
  NormalizeTree(root);
  OptimizeTree(root, flow_graph_enabled);
  sLambda* compiled = EmitTree(root, flow_graph_enabled);
  return is<sLambda>(value) ? compiled : compiled->_body;
}

}  // namespace

Compilation* current_compilation = nullptr;

sFunction* FindBuiltInFunction(const char* name) {
  const sUfxFuncInfo* descriptor = nullptr;
  LookupBuiltInFunction(current_compilation->functions, name, &descriptor);
  return descriptor != nullptr ? aFunction::mk(current_compilation->gc, descriptor) : nullptr;
}

sAnyval* CompileExpression(sAnyval* value, IFunctionManager* functions, IovAllocator* gc,
                           Environment* environment, Compiler* compiler) {
  if (IsTreeCompilerBusy()) return value;

  sAnyval* error;
  try {
    // Unwinding destroys this before a handler runs, so the handlers have no current compilation
    // and use the `gc` argument.
    const Running running({functions, gc, environment, compiler});
    return RunStages(value);
  } catch (const asn_error& failure) {
    error = aError::mk(gc, failure.message, failure.location);
  } catch (const char* text) {
    error = aError::mk(gc, text);
  } catch (const std::bad_alloc&) {
    error = sError_OutOfMemory;
  } catch (...) {
    error = aError::mk(gc, "Could not compile");
  }
  sLambda* lambda = as<sLambda>(value);
  if (lambda == nullptr) return error;
  // The error becomes the body of a lambda with the same parameters, so the caller still gets a
  // lambda for a lambda.
  return aLambda::mk(gc, lambda->_bvs, error, lambda, nullptr, list_length(lambda->_bvs), 0, 0,
                     nullptr);
}

bool IsTreeCompilerBusy() { return current_compilation != nullptr; }

void SetFlowGraphOptimization(bool enabled) { flow_graph_enabled = enabled; }

}  // namespace rekon
