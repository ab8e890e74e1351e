// One state for each kind of region.
#pragma once

#include "frontend/global_definition.h"
#include "frontend/node_state.h"

namespace rekon {

class PPNS_Standard final : public PPNodeStateWith<1> {
 public:
  PPNS_Standard(PPNode& node, srkComputeRequest* request);

  void addToCore() override;
  sAnyval* getValue() override;
};

class PPNS_Global final : public PPNodeStateWith<3> {
 public:
  PPNS_Global(PPNode& node, const GlobalRequests& requests);

  void addToCore() override;
  sAnyval* getValue() override;
  HRESULT getVariableValueAt(const char* name, sAnyval** out) override;

 private:
  static constexpr std::size_t kSecond = 1;
  static constexpr std::size_t kThird = 2;
};

class PPNS_Given final : public PPNodeState {
 public:
  explicit PPNS_Given(PPNode& node) : PPNodeState(StateKind::kGiven, node) {}
};

// The relations wait here for the region that closes their block.
class PPNS_Constraint final : public PPNodeState {
 public:
  // `items` are as CProcessor makes them.
  PPNS_Constraint(PPNode& node, const sList* items);

  // Both in the order in which the relations were written.
  const sCons* residuals() const { return residuals_.get(); }
  const sCons* kinds() const { return kinds_.get(); }

 private:
  ConsHandle residuals_;
  ConsHandle kinds_;
};

class PPNS_Find final : public PPNodeStateWith<2> {
 public:
  // Without an auxiliary request a placeholder keeps its place, for a later version that has one.
  PPNS_Find(PPNode& node, srkComputeRequest* request, srkComputeRequest* auxiliary);

  void addToCore() override;

 private:
  static constexpr std::size_t kAuxiliary = 1;
};

class PPNS_Error final : public PPNodeState {
 public:
  PPNS_Error(PPNode& node, sError* error) : PPNodeState(StateKind::kError, node), error_(error) {}

  sAnyval* getValue() override { return error_.get(); }

 private:
  AnyvalHandle error_;
};

}  // namespace rekon
