// The evaluator.
#pragma once

#include "interfaces/component.h"

namespace rekon {

// Runs compiled code, and is the call-back that built-in functions receive. Make one on the machine
// stack for each evaluation, where the collector sees it. It takes no references.
class Execute final : public IUfxToCore {
 public:
  // `sink`, the components and the environments (tEnv values) may be null.
  Execute(IGarbageCollector* collector, IovAllocator* allocator, IContinue* sink,
          IOvxComponent* symbolic, IOvxComponent* translator, IOvxComponent* compiler, int* seed,
          int unit_system, sAnyval* default_environment, sAnyval* alternate_environment);
  Execute(const Execute&) = delete;
  Execute& operator=(const Execute&) = delete;
  ~Execute();

  UfxCallContext* context() { return &context_; }

  HRESULT QueryInterface(const IID& wanted, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT EvalLambda(sLambda* f, sCons* args, sAnyval** out) override;
  HRESULT RegisterFunction(sAnyval** function) override;
  HRESULT RegisterLocal(sAnyval** local) override;
  HRESULT UnregisterLocal(sAnyval** local) override;
  HRESULT UnregisterFunction() override;
  HRESULT SetSeed(int seed) override;
  HRESULT GetSeed(int* out) override;
  HRESULT ContinuingAction(int may_interrupt) override;
  HRESULT DeleteIfNeeded(sAnyval** value) override;
  HRESULT EvalLambda1(sLambda* f, sAnyval* a, sAnyval** out) override;
  HRESULT EvalLambda2(sLambda* f, sAnyval* a, sAnyval* b, sAnyval** out) override;
  HRESULT GetUnitSystem(int* out) override;
  HRESULT EvalLambdaByRef(sLambda* f, sCons* args, sAnyval** out) override;
  HRESULT Compile(sAnyval* env, sAnyval* src, sAnyval** out) override;
  HRESULT EvalLambdaInEnv(sLambda* f, sAnyval* env, sAnyval** out) override;

 private:
  UfxCallContext context_;
};

}  // namespace rekon
