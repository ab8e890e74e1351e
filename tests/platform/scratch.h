// A temporary folder that an environment variable points into for the length of a test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace rekon::test {

class ScratchVariable {
 public:
  // Sets `name` to `leaf` inside a new folder.
  ScratchVariable(const char* name, const char* leaf) : name_(name) {
    std::string folder = std::filesystem::temp_directory_path() / "rekon-XXXXXX";
    folder_ = mkdtemp(folder.data());
    if (const char* value = std::getenv(name)) before_ = value;
    setenv(name, (folder_ / leaf).c_str(), 1);
  }
  ScratchVariable(const ScratchVariable&) = delete;
  ~ScratchVariable() {
    before_ ? setenv(name_, before_->c_str(), 1) : unsetenv(name_);
    std::filesystem::remove_all(folder_);
  }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  const char* name_;
  std::filesystem::path folder_;
  std::optional<std::string> before_;
};

}  // namespace rekon::test
