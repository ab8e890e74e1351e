#pragma once

namespace rekon {

// A region that breaks a rule of blocks or of global definitions. The name, a literal, becomes the
// text of its error value.
class PPError {
 public:
  explicit PPError(const char* name) : name_(name) {}

  const char* name() const { return name_; }

 private:
  const char* name_;
};

}  // namespace rekon
