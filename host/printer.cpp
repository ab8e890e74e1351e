/*
 * Builds the one-line text of an engine value by walking it recursively. A fresh Printer serves
 * each call of print_value: print checks the limits, strips a unit wrapper and passes the rest to
 * print_bare, which picks a form by type tag and comes back to print for nested parts. The text
 * gathers in one string that is moved out at the end, so a throw from a limit or an interruption
 * leaves the caller with nothing partial.
 */
#include "host/printer.h"

#include <charconv>
#include <new>
#include <utility>

#include "platform/values/cells.h"
#include "platform/values/machine_stack.h"

namespace rekon {
namespace {

// Nested matrices share their parts, so a small value can have a text of any length.
constexpr std::size_t kLongestText = std::size_t{1} << 29;
constexpr std::size_t kTextBetweenPolls = 1 << 20;

// A number whose first digit stands for 10^k is shown plainly for k in [lowest, first shown): from
// 0.0001 to about where a double stops holding every whole number.
constexpr int kLowestPlainExponent = -4;
constexpr int kFirstExponentShown = 16;

class Printer {
 public:
  Printer(const BaseUnitNames& base_units, IContinue* interruption)
      : base_units_(base_units), interruption_(interruption) {}

  std::string take() && { return std::move(out_); }

  // The chosen unit goes with the outermost value alone, since nested calls pass none: a matrix
  // shows as "[1 2] cm", with no unit on its elements. Base units left in the value come last, as
  // in "5 m s^-2".
  void print(const sAnyval* value, std::string_view chosen_unit = {}) {
    check_machine_stack();
    check_length();
    const auto* united = as<sUnitedValue>(value);
    if (united != nullptr) value = united->_value;

    print_bare(value);
    const bool measured = is<sComplex>(value) || is<sMatrix>(value) || is<sRange>(value);
    if (measured && !chosen_unit.empty()) out_.append(" ").append(chosen_unit);
    if (united != nullptr && is<sUnit>(united->_unit)) print_powers(*as<sUnit>(united->_unit));
  }

 private:
  void check_length() {
    // Below the next mark a call costs one comparison, so it can run for each element. The length
    // limit and the interruption are looked at only after about another megabyte of text.
    if (out_.size() < next_poll_) return;
    if (out_.size() > kLongestText) throw std::bad_alloc();
    if (interruption_ != nullptr && interruption_->FContinue() == S_FALSE) throw "interrupted";
    // Counted from the present size, so one long text that jumps past several marks causes a
    // single poll.
    next_poll_ = out_.size() + kTextBetweenPolls;
  }

  void print_bare(const sAnyval* value) {
    switch (value != nullptr ? value->type : AUnknown) {
      case Num:
        return print_number(as<sComplex>(value)->data);
      case Mat:
        return print_matrix(as<sMatrix>(value));
      case Str:
        return print_quoted(as<sString>(value)->text());
      case SymExpr:
        return print_line(as<sSymbolicExpression>(value)->text());
      case Id:
        return print_line(as<sIdentifier>(value)->name());
      case Err:
        out_ += "error: ";
        return print_line(as<sError>(value)->text());
      case List:
        return print_list(as<sList>(value)->_list);
      case APair:
        return print_between("(", {as<sPair>(value)->_first, as<sPair>(value)->_second}, " . ");
      case Rng: {
        const auto* range = as<sRange>(value);
        return print_between("(-range ", {range->_initial, range->_next, range->_final}, " ");
      }
      // Reached when one united value directly holds another: print strips one layer per call, and
      // the inner powers come out before the outer ones.
      case UnitedValue:
        return print(value);
      case Unit:
        out_ += "<unit";
        print_powers(*as<sUnit>(value));
        return print_line(">");
      case Lam:
      case Fun:
        return print_line("<function>");
      case AUnknown:
        return print_line("<nothing>");
      default:
        out_.append("<kind ").append(std::to_string(value->type)).append(">");
    }
  }

  // The fewest digits that read back to `x`, plainly or with an exponent that has no '+' and no
  // leading zeros.
  void print_real(double x) {
    if (x == 0) x = 0.0;  // Not -0.
    char text[64];        // The longest plain text is "-0.000" and 17 digits.
    const char* end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
    const std::string_view scientific(text, end - text);
    const std::size_t mark = scientific.find('e');
    // No result is infinite or NaN, but such a one shows as what it is.
    if (mark == scientific.npos) {
      out_.append(scientific);
      return;
    }
    // from_chars takes a '-' but no '+', so a plus is stepped over: 1500 gives "1.5e+03", exponent
    // 3, and prints as 1500, while 1e16 gives 16 and prints as "1e16". The exponent has to be read
    // before the fixed format overwrites the buffer.
    int exponent = 0;
    std::from_chars(text + mark + (text[mark + 1] == '+' ? 2 : 1), end, exponent);
    if (exponent < kLowestPlainExponent || exponent >= kFirstExponentShown) {
      out_.append(scientific.substr(0, mark)).append("e").append(std::to_string(exponent));
      return;
    }
    // The shortest plain text has the same digits.
    out_.append(text, std::to_chars(text, text + sizeof text, x, std::chars_format::fixed).ptr);
  }

  void print_number(scalar_val z) {
    print_real(z.rp);
    if (z.ip == 0) return;
    if (z.ip > 0) out_ += '+';
    print_real(z.ip);
    out_ += 'i';
  }

  void print_matrix(const sMatrix* matrix) {
    out_ += '[';
    for (int i = 0; i < matrix->rows(); ++i) {
      for (int j = 0; j < matrix->columns(); ++j) {
        if (i > 0 || j > 0) out_ += j > 0 ? " " : "; ";
        // Plain number cells do not pass through print, so without a check here a huge matrix of
        // them could be neither interrupted nor stopped.
        check_length();
        const Cell cell = matrix_cell(matrix, i, j);
        cell.boxed != nullptr ? print(cell.boxed) : print_number(cell.number);
      }
    }
    out_ += ']';
  }

  void print_powers(const sUnit& unit) {
    for (std::size_t k = 0; k < base_units_.size(); ++k) {
      const double power = unit._powers.dims[k];
      if (power == 0) continue;
      out_.append(" ").append(base_units_[k]);
      if (power == 1) continue;
      out_ += '^';
      print_real(power);
    }
  }

  void print_list(const sCons* cells) {
    out_ += '(';
    // The tail is walked in a loop and only the heads recurse, so length alone costs no stack. A
    // null list prints as "()".
    for (const sCons* cell = cells; cell != nullptr; cell = cell->_tl) {
      if (cell != cells) out_ += ' ';
      print(cell->_hd);
    }
    out_ += ')';
  }

  void print_between(const char* opening, std::initializer_list<const sAnyval*> parts,
                     const char* separator) {
    for (const sAnyval* part : parts) {
      // The first part gets the opening and later ones the separator, as in "(1 . 2)".
      out_ += std::exchange(opening, separator);
      print(part);
    }
    out_ += ')';
  }

  void print_quoted(std::string_view text) {
    out_ += '"';
    print_line(text, R"("\)");
    out_ += '"';
  }

  // One region gets one line, whatever its texts hold.
  void print_line(std::string_view text, std::string_view escaped = {}) {
    for (const char c : text) {
      if (c == '\n' || c == '\r' || escaped.find(c) != escaped.npos) out_ += '\\';
      out_ += c == '\n' ? 'n' : c == '\r' ? 'r' : c;
    }
  }

  const BaseUnitNames& base_units_;
  IContinue* interruption_;
  std::string out_;
  std::size_t next_poll_ = kTextBetweenPolls;
};

}  // namespace

std::string print_value(const sAnyval* value, const BaseUnitNames& base_units,
                        std::string_view chosen_unit, IContinue* interruption) {
  Printer printer(base_units, interruption);
  printer.print(value, chosen_unit);
  return std::move(printer).take();
}

}  // namespace rekon
