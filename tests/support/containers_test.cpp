/*
 * Puts the project's containers through long runs of random or patterned operations and compares
 * them with standard containers that receive the same ones. The generators have fixed seeds, so a
 * failure can be brought back. The models of the map and of the list hold the real nodes or their
 * addresses, so the checks cover node identity and links as well as contents. The costly walks
 * over a whole container run at intervals, while the cheap lookups run at each step.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "support/handle_table.h"
#include "support/ord_list.h"
#include "support/ord_map.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

TEST(OrdMap, AgreesWithAStandardMapUnderRandomOperations) {
  using Map = OrdMap<int, int>;
  Map map;
  std::map<int, Map::Node*> model;  // A node must keep its address until it is erased.
  const auto node_at = [&](auto place) { return place == model.end() ? nullptr : place->second; };
  std::mt19937 random(1);
  for (int step = 0; step < 40000; ++step) {
    const int key = static_cast<int>(random() % 300);
    // The first key greater than `key`. The place before it holds the greatest key that is not
    // above `key`, which is what floor must find, and there is none when `above` is already the
    // beginning.
    const auto above = model.upper_bound(key);
    ASSERT_EQ(map.find(key), node_at(model.find(key)));
    ASSERT_EQ(map.ceiling(key), node_at(model.lower_bound(key)));
    ASSERT_EQ(map.floor(key), above == model.begin() ? nullptr : std::prev(above)->second);
    // The predicate is false for the lower keys and true from some key upwards. A search down a
    // tree needs that, and the first key that passes is then the upper bound.
    ASSERT_EQ(map.first_where([key](int other) { return key < other; }), node_at(above));

    // Phases of 4000 steps alternate. Steps 0 to 3999 insert about two times in three, and steps
    // 4000 to 7999 do nothing but erase, which drives the map towards empty before it grows again.
    const bool draining = step / 4000 % 2 == 1;
    if (!draining && random() % 3 != 0) {
      Map::Node* node = map.insert(gc(), key, step);
      // For a key already held, emplace keeps the old entry, so this demands that insert return
      // the existing node. The next check demands that this node has taken the new value.
      ASSERT_EQ(model.emplace(key, node).first->second, node);
      ASSERT_EQ(node->value, step);
    } else if (model.erase(key) != 0) {
      map.erase(map.find(key));
    }
    if (step % 50 != 0) continue;
    Map::Node* previous = nullptr;
    for (const auto& [expected_key, node] : model) {
      ASSERT_EQ(node->key, expected_key);
      ASSERT_EQ(node->prev(), previous);
      // Checks the forward link from the node before, or, at the first key, that the map's least
      // node is this one.
      ASSERT_EQ(previous != nullptr ? previous->next() : map.min_node(), node);
      previous = node;
    }
    ASSERT_EQ(map.max_node(), previous);
    ASSERT_EQ(map.empty(), model.empty());
  }
}

// Handles come mostly in increasing order, as a list gives them out, and now and then one below
// all that are held. Whatever the order, the table answers as a map does.
TEST(HandleTable, AgreesWithAStandardMapUnderRandomOperations) {
  HandleTable<long, std::unique_ptr<int>> table;
  std::map<long, int> model;
  std::mt19937 random(3);
  long latest = 1000;
  for (int step = 0; step < 20000; ++step) {
    // Seven times in eight this is a handle never used before, so a take of it must give nothing.
    // Otherwise it lies up to 299 below the latest, where it may be held, taken already or never
    // set.
    const long handle = random() % 8 == 0 ? latest - static_cast<long>(random() % 300) : ++latest;
    if (random() % 2 == 0) {
      table.set(handle, std::make_unique<int>(step));
      model[handle] = step;
    } else {
      const std::unique_ptr<int> taken = table.take(handle);
      const auto found = model.find(handle);
      ASSERT_EQ(taken != nullptr, found != model.end()) << handle;
      if (taken != nullptr) {
        ASSERT_EQ(*taken, found->second);
      }
      if (found != model.end()) model.erase(found);
    }
    // Looks at the handle just changed, its neighbours, one well inside the used span, and -1,
    // which is never set because the handles here stay above 700.
    for (const long probe : {handle, handle - 1, handle + 1, latest - 150, -1L}) {
      const auto found = model.find(probe);
      const auto* slot = table.find(probe);
      ASSERT_EQ(slot != nullptr, found != model.end()) << probe;
      if (slot != nullptr) {
        ASSERT_EQ(**slot, found->second);
      }
    }
  }
}

int height(const OrdTree::Links* node) {
  if (node == nullptr) return 0;
  return 1 + std::max(height(node->child(OrdTree::kLeft)), height(node->child(OrdTree::kRight)));
}

// Nodes enter at the right and leave mostly at the left, which would make an unbalanced tree a
// long chain. Every third removal takes the root instead, so that inner nodes are unlinked too.
TEST(OrdTree, StaysBalancedAsAQueue) {
  OrdTree tree;
  // Sized once, because the tree links the elements themselves and a growing vector would move
  // them.
  std::vector<OrdTree::Links> nodes(20000);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    tree.link(&nodes[i], tree.end(OrdTree::kRight), OrdTree::kRight);
    // From here on each step adds one node and removes one, so 1023 remain. A full tree of that
    // many is 10 high.
    if (i >= 1023) tree.unlink(i % 3 == 0 ? tree.root() : tree.end(OrdTree::kLeft));
    if (i % 100 == 0) {
      ASSERT_LE(height(tree.root()), 20);  // Twice the height of a full tree.
    }
  }
}

TEST(NameMap, CopiesItsKeysAndOrdersThemByUnsignedBytes) {
  NameMap<int> map;
  // Each `key` dies at the end of its turn, so the map would be left with dangling text if it kept
  // the pointer. As a signed char, \xE9 is negative and would come first instead of last.
  for (std::string key : {"\xE9", "ab", "a", "B"}) map.insert(gc(), key.c_str(), 0);
  collect_and_overwrite();
  std::vector<std::string> keys;
  for (auto* node = map.min_node(); node != nullptr; node = node->next()) keys.push_back(node->key);
  EXPECT_THAT(keys, testing::ElementsAre("B", "a", "ab", "\xE9"));
}

// Holds the nodes in a std::list, which gives the expected order and never moves them, while the
// nodes link themselves into the list under test.
class OrdListTest : public testing::Test {
 protected:
  using Place = std::list<OrdListNode>::iterator;

  Place insert(Place before, bool through_predecessor) {
    const Place node = model.emplace(before, &list);
    // The first node has no predecessor, so it goes in before its successor whatever was asked, or
    // before null when it is alone. At the end there is no successor, so the predecessor is used.
    if (node != model.begin() && (through_predecessor || before == model.end())) {
      node->insert_after(&*std::prev(node));
    } else {
      node->insert_before(before != model.end() ? &*before : nullptr);
    }
    EXPECT_TRUE(node->prev == nullptr || node->prev->is_before(&*node));
    EXPECT_TRUE(node->next == nullptr || node->is_before(node->next));
    return node;
  }

  void expect_agreement() {
    const OrdListNode* previous = nullptr;
    for (const OrdListNode& node : model) {
      ASSERT_EQ(node.prev, previous);
      ASSERT_EQ(previous != nullptr ? previous->next : list.head, &node);
      ASSERT_TRUE(previous == nullptr || previous->is_before(&node));
      ASSERT_FALSE(node.is_before(&node));
      previous = &node;
    }
    ASSERT_EQ(list.tail, previous);
  }

  // Must be declared before the model: members are destroyed in reverse order, and the nodes'
  // destructors unlink them from this list.
  OrdList list;
  std::list<OrdListNode> model;
};

TEST_F(OrdListTest, AgreesWithAStandardListUnderRandomOperations) {
  std::mt19937 random(2);
  Place place = model.end();
  for (int step = 0; step < 20000; ++step) {
    if (random() % 200 == 0) place = std::next(model.begin(), random() % (model.size() + 1));
    if (random() % 4 == 0 && place != model.end()) {
      if (random() % 2 == 0) place->unlink();  // Its destructor then unlinks it again.
      place = model.erase(place);
    } else {
      // Stays on the new node or steps past it, so that the next insertion falls before or after
      // it.
      place = std::next(insert(place, random() % 2 == 0), random() % 2);
    }
    if (step % 200 == 0) expect_agreement();
  }
  model.clear();
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

TEST_F(OrdListTest, HalvesGapsUntilTheyAreCrowdedAndThenRenumbers) {
  Place latest = insert(model.end(), true);
  EXPECT_EQ(insert(latest, false)->key, -1);
  // Each node goes between the one at -1 and the latest, halfway: -0.5, then -0.75, and so on
  // until the gap is 2 to the power -39. The next insertion finds it too narrow, and all keys
  // become whole numbers from -1 up.
  for (int i = 1; i < 40; ++i) {
    latest = insert(latest, true);
    ASSERT_EQ(latest->key, -1 + std::ldexp(1, -i));
  }
  insert(latest, true);
  double expected = -1;
  for (const OrdListNode& node : model) EXPECT_EQ(node.key, expected++);
}

TEST_F(OrdListTest, KeepsLargeKeysApartWithoutTouchingDistantNodes) {
  for (int i = 0; i < 20000; ++i) insert(model.end(), true);
  // The node with key 19000. Ten thousand more must fit just below it, and the tail's unchanged
  // key shows that making room did not renumber the list to its end.
  const Place spot = std::prev(model.end(), 1000);
  for (int i = 0; i < 5000; ++i) insert(spot, false);  // Each just above the one before.
  Place latest = spot;
  for (int i = 0; i < 5000; ++i) latest = insert(latest, true);  // Each just below it.
  expect_agreement();
  EXPECT_EQ(list.tail->key, 19999);
}

}  // namespace
}  // namespace rekon::test
