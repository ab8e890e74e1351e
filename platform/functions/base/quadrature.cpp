// The interval is mapped onto [0, 1] and cut into panels, each with a 15-point Gauss-Kronrod rule.
// The panel with the largest error is halved until the errors are small.
#include "platform/functions/base/quadrature.h"

#include <array>
#include <cmath>
#include <queue>

namespace rekon {
namespace {

using Real = long double;
using Value = std::complex<Real>;

constexpr Real kWanted = 1e-13L;
constexpr Real kTolerated = 1e-10L;
constexpr int kFirstPanels = 8;
constexpr std::size_t kMaxPanels = 5000;

struct Node {
  Real place;  // In [-1, 1].
  Real kronrod;
  Real gauss;
  Real edge = 1;  // Its weight in the value of the interpolating polynomial at 1.
};

constexpr auto kNodes = [] {
  std::array<Node, 15> nodes{{
      {0.991455371120812639206854697526329L, 0.022935322010529224963732008058970L, 0},
      {0.949107912342758524526189684047851L, 0.063092092629978553290700663189204L,
       0.129484966168869693270611432679082L},
      {0.864864423359769072789712788640926L, 0.104790010322250183839876322541518L, 0},
      {0.741531185599394439863864773280788L, 0.140653259715525918745189590510238L,
       0.279705391489276667901467771423780L},
      {0.586087235467691130294144838258730L, 0.169004726639267902826583426598550L, 0},
      {0.405845151377397166906606412076961L, 0.190350578064785409913256402421014L,
       0.381830050505118944950369775488975L},
      {0.207784955007898467600689403773245L, 0.204432940075298892414161999234649L, 0},
      {0, 0.209482141084727828012999174891714L, 0.417959183673469387755102040816327L},
  }};
  for (std::size_t k = 0; k < nodes.size() / 2; ++k) {
    nodes[nodes.size() - 1 - k] = {-nodes[k].place, nodes[k].kronrod, nodes[k].gauss};
  }
  for (Node& node : nodes) {
    for (const Node& other : nodes) {
      if (&other != &node) node.edge *= (1 - other.place) / (node.place - other.place);
    }
  }
  return nodes;
}();

// The integrand after substituting x = a + (b - a)(3t^2 - 2t^3), which tames singular ends.
struct Substituted {
  const Integrand& f;
  double a;
  double b;

  Value operator()(Real t) const {
    const Real length = Real{b} - a;
    const Real near = std::fmin(t, 1 - t);
    const Real distance = length * near * near * (3 - 2 * near);
    double x = static_cast<double>(t < 0.5L ? a + distance : b - distance);
    if (x == a || x == b) x = std::nextafter(x, x == a ? b : a);
    return Value(f(x)) * (6 * length * t * (1 - t));
  }
};

struct Edge {
  Real place;
  std::optional<Value> value;  // Unknown at the ends of the interval.
};

struct Panel {
  Panel(const Substituted& f, const Edge& left, const Edge& right) : left(left), right(right) {
    const Real radius = (right.place - left.place) / 2;
    Value coarse, towards_left, towards_right;
    for (std::size_t k = 0; k < kNodes.size(); ++k) {
      const Node& node = kNodes[k];
      const Real place = left.place + radius * (1 + node.place);
      const Value value = f(place);
      if (node.place == 0) middle = {place, value};
      integral += radius * node.kronrod * value;
      magnitude += radius * node.kronrod * std::abs(value);
      coarse += radius * node.gauss * value;
      towards_right += node.edge * value;
      towards_left += kNodes[kNodes.size() - 1 - k].edge * value;
    }
    // Both rules are blind to a jump between the outermost node and the edge. It shows as an edge
    // value that the nodes do not foretell.
    const Real surprise = std::abs(left.value.value_or(towards_left) - towards_left) +
                          std::abs(right.value.value_or(towards_right) - towards_right);
    error = std::abs(integral - coarse) + surprise * radius * (1 - kNodes[0].place);
  }

  bool operator<(const Panel& other) const { return error < other.error; }

  Edge left, middle, right;
  Value integral;
  Real magnitude = 0;
  Real error;
};

}  // namespace

std::optional<std::complex<double>> integrate(const Integrand& f, double a, double b) {
  const Substituted substituted{f, a, b};
  std::priority_queue<Panel> panels;
  Real error = 0;
  Real magnitude = 0;
  const auto add = [&](const Edge& left, const Edge& right) {
    const Panel panel(substituted, left, right);
    error += panel.error;
    magnitude += panel.magnitude;
    panels.push(panel);
  };

  Edge left{0, std::nullopt};
  for (int k = 1; k <= kFirstPanels; ++k) {
    Edge right{Real(k) / kFirstPanels, std::nullopt};
    if (k < kFirstPanels) right.value = substituted(right.place);
    add(left, right);
    left = right;
  }
  while (error > kWanted * magnitude && panels.size() < kMaxPanels) {
    const Panel worst = panels.top();
    panels.pop();
    error -= worst.error;
    magnitude -= worst.magnitude;
    add(worst.left, worst.middle);
    add(worst.middle, worst.right);
  }

  // Afresh, since the running sums carry the rounding of panels that are gone.
  Value integral;
  for (error = magnitude = 0; !panels.empty(); panels.pop()) {
    integral += panels.top().integral;
    error += panels.top().error;
    magnitude += panels.top().magnitude;
  }
  if (error > kTolerated * magnitude) return std::nullopt;
  return std::complex<double>(integral);
}

}  // namespace rekon
