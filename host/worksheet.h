// The host's picture of a document: its regions, and which of them are stale.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "host/components.h"
#include "host/console.h"
#include "host/rank_set.h"
#include "host/script.h"
#include "platform/collector/handles.h"
#include "platform/com/connection_point.h"
#include "platform/values/line_index.h"
#include "support/handle_table.h"

namespace rekon {

class Worksheet final : public ComObject<IRekonClient> {
 public:
  // `order` is that of the script whose steps it will take; `folder` becomes CWD.
  Worksheet(Components& components, Console& console, LineIndex lines, std::vector<int> order,
            const std::string& folder);

  void take(const Step& step);
  // Asks for the stale regions from top to bottom, and prints them.
  void show_stale();

  bool printed_an_error() const { return printed_an_error_; }
  // The lines of the sheet.
  const LineIndex& lines() const { return lines_; }

  HRESULT NotifyChanged(RequestHandle h, int status) override;
  HRESULT NotifyError(RequestHandle, sCons*, sCons*) override { return S_OK; }
  HRESULT ContinuingAction(RequestHandle, int) override { return S_OK; }

 private:
  // The rank of a region that the engine has, or none.
  struct Rank {
    int value = -1;
    explicit operator bool() const { return value >= 0; }
  };

  void add(const Step& step);
  void remove(int number);
  void choose_unit(const Step& step);
  void choose_system(UnitSystem system);
  srkComputeRequest* request_for(int number, sAnyval* form);
  void show(int number);
  std::string describe(int number, const sAnyval* value) const;

  Components& components_;
  Console& console_;
  const LineIndex lines_;
  const std::vector<int> order_;
  // By number, what the host knows of each region. They lie apart, as a handle beside the rest
  // would leave four bytes of every region unused.
  std::vector<RequestHandle> handles_;
  std::vector<int> ranks_;  // Its index in `order_`.
  std::vector<bool> is_evaluation_;
  HandleTable<RequestHandle, Rank> rank_of_handle_;
  std::unordered_map<int, std::string> chosen_units_;  // By number.
  // By number, the error of each region that the engine is not given; few regions have one.
  std::unordered_map<int, AnyvalHandle> unreadable_;
  RankSet stale_ranks_;
  BaseUnitNames base_units_;
  bool printed_an_error_ = false;
  Subscription events_;  // Last, so that no event arrives while the rest is taken down.
};

}  // namespace rekon
