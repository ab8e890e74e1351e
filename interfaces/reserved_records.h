// Records of the value model that belong to other users of it. The engine makes none of them, and
// treats one that it is handed as a constant.
#pragma once

#include "interfaces/values.h"

namespace rekon {

struct sGlobal : Record<tGlobal> {
  enum Type { _Define = 0, _Eval = 1, _Placeholder = 2 };

  int _id_no;
  sCons* _dependencies;
  sCons* _unit_dependencies;
  sCons* _dependants;
  sCons* _unit_dependants;
  sCons* _unresolved;
  sCons* _symbolic_compile_dependencies;
  Type _type;
  sAnyval* _source_value;
  sAnyval* _source_units_value;
  sAnyval* _compiled_value;
  sAnyval* _compiled_units_value;
  int _flags;
  sAnyval* _computed_value;
  sAnyval* _unit_computed_value;
  sCons* _defined_variables;
  double m_stupid_err_value;
};

struct sGlobalList : Record<GlobList> {
  sGlobalList* _prev;
  sGlobalList* _next;
  sGlobal* _global;
};

struct sGlobalsDEQ {
  sGlobalList* _first;
  sGlobalList* _last;
};

struct sGlobalHandle : Record<tGlobalHandle> {
  int subtype;
  int handle;
};

struct sInt32 : Record<tInt32> {
  int val;
};

struct sRedef : Record<Redef> {
  sAnyval* _special_value;
  unsigned char _is_unit;
};

struct sGraphicsList : Record<GraphicsList> {
  LocationTag _error;
  sCons* _list;
};

struct sFrame : Record<Frm> {
  int _size;
  int _level;
  int _dyn_level;
  sFrame* _static_link;
  sFrame* _dynamic_link;
  sAnyval** _locals;
};

struct sNewFrame : Record<tNewFrame> {
  int _size;
  int _level;
  int _dyn_level;
  sNewFrame* _static_link;
  sNewFrame* _dynamic_link;
  sAnyval* _locals;
};

struct sUfxFrame {
  sAnyval** base;
  unsigned long bits[10];
  sUfxFrame* next;
};

}  // namespace rekon
