// The host's side of the terminal: lines out, Ctrl-C in.
#pragma once

#include <string_view>

#include "interfaces/component.h"
#include "platform/com/com_object.h"

namespace rekon {

class Console final : public ComObject<IContinue> {
 public:
  // From now on Ctrl-C asks the computation to stop; any further one changes nothing.
  Console();

  bool interrupted() const;
  HRESULT FContinue() override;

  void write_line(std::string_view line);
  // Whether everything has been written.
  bool flush();

 private:
  bool unflushed_ = false;
};

}  // namespace rekon
