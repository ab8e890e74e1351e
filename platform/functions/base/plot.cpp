// "-DoPlot" draws nothing: it computes the points of each trace.
#include "platform/collector/traceable.h"
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/matrices.h"
#include "platform/functions/base/ranges.h"
#include "platform/functions/base/topics.h"
#include "platform/values/chains.h"

namespace rekon {
namespace {

// The arguments that bear on the points; the others are for drawing. A limit of the horizontal axis
// is a function without parameters, and comes with a flag that says it was left out.
enum PlotArgument {
  kUpperLimit = 2,
  kLowerLimit = 3,
  kLowerLimitMissing = 4,
  kUpperLimitMissing = 5,
  kTraces = 16,
  kPlotArguments = 25,
};

enum TraceKind { kPlainTrace = 0, kTraceOverRanges = 1, kTraceOverVariable = 2 };

constexpr double kDefaultLimit = 10;
constexpr int kIntervals = 100;  // Between the samples of a plot variable.
constexpr std::size_t kMaxPoints = 1 << 22;

sPair* pair_of(sAnyval* value) { return require<sPair>(value, "must be pair"); }

// This is also what refuses a trace that mixes ranges with a plot variable: it comes as a plain
// one.
sAnyval* coordinates(UfxCallContext* context, sAnyval* function) {
  sAnyval* values = call_function(context, function, nullptr);
  const sAnyval* bare = value_part(values);
  if (!is<sComplex>(bare) && !is<sMatrix>(bare)) throw "must be scalar or array";
  return values;
}

class Points {
 public:
  void add(sAnyval* point) {
    if (xs_.size() == kMaxPoints) throw "too many points";
    xs_.push_back(pair_of(point)->_first);
    ys_.push_back(pair_of(point)->_second);
  }

  sPair* columns(IovAllocator* gc) const {
    const int rows = static_cast<int>(xs_.size());
    return aPair::mk(gc, matrix_of(gc, rows, 1, xs_), matrix_of(gc, rows, 1, ys_));
  }

 private:
  TracedVector<sAnyval*> xs_;
  TracedVector<sAnyval*> ys_;
};

// Samples evenly between the limits of the horizontal axis, in their unit.
void sample(UfxCallContext* context, Values plot, sAnyval* point_at, Points& points) {
  const auto limit = [&](int argument, int missing) {
    return truth_of(plot[missing]) ? nullptr : call_function(context, plot[argument], nullptr);
  };
  sAnyval* lower = limit(kLowerLimit, kLowerLimitMissing);
  sAnyval* upper = limit(kUpperLimit, kUpperLimitMissing);
  const double from = lower != nullptr ? real_of(lower) : -kDefaultLimit;
  const double to = upper != nullptr ? real_of(upper) : kDefaultLimit;
  sUnit* unit = common_unit({{lower ? lower : sComplexZero, upper ? upper : sComplexZero}});
  for (int k = 0; k <= kIntervals; ++k) {
    const double x = require_finite((from * (kIntervals - k) + to * k) / kIntervals);
    sAnyval* variable = quantity(context->gc, make_number(context->gc, x), unit);
    points.add(call_function(context, point_at, {variable}));
  }
}

// A trace is its kind and a pair: the functions of its two coordinates if it is plain, else its
// ranges or its variable, and the function that gives a point.
sPair* trace_points(UfxCallContext* context, Values plot, const sPair* trace) {
  const sPair* parts = pair_of(trace->_second);
  Points points;
  switch (integer_of(trace->_first)) {
    case kPlainTrace: {
      sAnyval* xs = coordinates(context, parts->_first);
      return aPair::mk(context->gc, xs, coordinates(context, parts->_second));
    }
    case kTraceOverRanges: {
      sCons* ranges = ChainBuilder(context->gc).append_all(list_of(parts->_first)).cells();
      for_each_combination(context, ranges,
                           [&] { points.add(call_function(context, parts->_second, ranges)); });
      break;
    }
    case kTraceOverVariable:
      sample(context, plot, parts->_second, points);
      break;
    default:
      throw "unknown kind of trace";
  }
  return points.columns(context->gc);
}

// Answers a list with a pair of abscissae and ordinates for each trace, in written order.
sAnyval* DoPlot(UfxCallContext* context, int count, sAnyval* const* arguments) {
  require_count(count, kPlotArguments, kPlotArguments);
  const Values plot(arguments, count);
  sCons* traces = nullptr;
  for (sAnyval* trace : elements(list_of(plot[kTraces]))) {  // They come last first.
    traces = Cons::mk(context->gc, trace_points(context, plot, pair_of(trace)), traces);
  }
  return aList::mk(context->gc, traces);
}

}  // namespace

Rows plot_rows() {
  static const UfxRow rows[] = {
      {"-DoPlot", guarded<DoPlot>, kFunctionIgnoresVectorize, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
