// What a running function owns: its variables, its place in the code and its error traps.
#pragma once

#include <algorithm>

#include "platform/values/shared.h"
#include "runtime/program.h"

namespace rekon {

// The variables of one call: slots 1 to `size`, the arguments first. Slot 0 is no variable.
//
// The slots lie on the value stack until a closure captures them. They then move to collector
// memory, where the call and its closures share them, so a static link never leads to the stack.
struct RunFrame : Record<Frm> {
  int size;
  Slot* slots;
  RunFrame* static_link;  // The frame of the enclosing function, or null.
  RunFrame* forwarding;   // This frame in collector memory, once it has moved.

  // Throws the text "undefined variable" when there is no such variable.
  Slot& Lookup(int slot, int level) const {
    const RunFrame* frame = this;
    for (; level > 0 && frame != nullptr; --level) frame = frame->static_link;
    if (frame == nullptr || slot < 1 || slot > frame->size) throw "undefined variable";
    return frame->slots[slot];
  }
  Slot& Lookup(sLocalDef place) const { return Lookup(place.frame_offset, place.chain_offset); }
};

struct TrapRecord {
  const Step* handler;
  TrapRecord* next;
};

// One run of a code vector.
struct Activation {
  const Program* program;  // Held here, so that it outlives the run whoever drops the code.
  const Step* step;        // The one that is running; in a caller, the call.
  Areas areas;
  TrapRecord* traps;    // Innermost first.
  double origin;        // Of `aref`.
  double outer_origin;  // The value library's origin, to put back if `changed_origin`.
  bool changed_origin;
  bool called_in_place;  // A shortcut called it, so the same loop goes on with its caller.

  // Stands before the first instruction. False when `frame` lacks a variable that the code uses.
  bool Begin(const Program& program, const RunFrame& frame, bool in_place) {
    this->program = &program;
    step = program.steps;
    traps = nullptr;
    origin = 0;
    changed_origin = false;
    called_in_place = in_place;
    areas.set(kConstantArea, program.constants());
    if (program.levels == 0) return true;
    if (frame.size < program.reach[0]) return false;
    areas.set(0, frame.slots);
    const RunFrame* enclosing = frame.static_link;
    for (int level = 1; level < program.levels; ++level) {
      if (enclosing == nullptr || enclosing->size < program.reach[level]) return false;
      areas.set(level, enclosing->slots);
      enclosing = enclosing->static_link;
    }
    return true;
  }

  // The same for a call that a shortcut makes, whose memo has checked the enclosing frames.
  void BeginInPlace(const CallMemo& memo, Slot* slots) {
    program = memo.program;
    step = program->steps;
    traps = nullptr;
    origin = 0;
    changed_origin = false;
    called_in_place = true;
    areas.set(0, slots);
    for (int level = 1; level < kNearLevels; ++level) areas.set(level, memo.links[level - 1]);
    areas.set(kConstantArea, program->constants());
  }

  void SetOrigin(double value) {
    if (!changed_origin) outer_origin = array_origin();
    changed_origin = true;
    origin = value;
    set_origin(value);
  }

  // Keeps a callee's origin from shifting the writes of its caller.
  void End() const {
    if (changed_origin) set_origin(outer_origin);
  }
};

// One call. On the value stack it is followed by the slots of its frame.
struct CallRecord {
  CallRecord* previous;
  LocationTag position;  // Of the application that it is waiting for, or 0.
  RunFrame frame;
  Activation run;

  static std::size_t BytesFor(int size) { return sizeof(CallRecord) + (size + 1) * sizeof(Slot); }

  // Sets up a call of `f` in BytesFor(size) bytes. The slots and `run` are left to the caller.
  static CallRecord* At(void* memory, CallRecord* previous, const sLambda& f, int size) {
    return At(memory, previous, as<RunFrame>(f._closure), size);
  }
  static CallRecord* At(void* memory, CallRecord* previous, RunFrame* closure, int size) {
    auto* record = static_cast<CallRecord*>(memory);
    record->previous = previous;
    record->position = 0;
    record->frame = {{}, size, reinterpret_cast<Slot*>(record + 1), closure, {}};
    return record;
  }
};

}  // namespace rekon
