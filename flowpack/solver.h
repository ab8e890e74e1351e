// A function of the pack: what it asks of its arguments, and the worker that does the rest.
#pragma once

#include <optional>
#include <vector>

#include "flowpack/call.h"

namespace rekon {

struct ArgumentCheck {
  // Answers what is wrong with an argument, or null. It may rely on the checks before it.
  const char* (*test)(const SolverCall& call, int position);
  std::vector<int> positions;
  std::optional<int> blamed = {};  // The argument that the error names, if not the one tested.
  bool patches = false;            // An argument that is itself an error keeps its message.
};

struct Solver {
  std::vector<ArgumentCheck> checks;  // In order: the first failure is the one reported.
  sAnyval* (*worker)(const SolverCall& call);

  // Answers the result or an error value. The caller's floating-point environment is kept.
  sAnyval* run(const SolverCall& call) const;
};

extern const Solver rkfixed_solver, rkadapt_solver, Rkadapt_solver, bulstoer_solver,
    Bulstoer_solver, stiffb_solver, Stiffb_solver, stiffr_solver, Stiffr_solver;
extern const Solver sbval_solver, bvalfit_solver;
extern const Solver multigrid_solver, relax_solver;

}  // namespace rekon
