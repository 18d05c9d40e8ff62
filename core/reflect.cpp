/*
 * Names the field kinds in readable words and holds the process's one registry of component
 * classes.
 */
#include "core/reflect.h"

namespace core {

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::object: return "object reference";
    case FieldKind::text: return "text reference";
    case FieldKind::image: return "image reference";
    case FieldKind::button: return "button reference";
    case FieldKind::objectList: return "list of object references";
    case FieldKind::textList: return "list of text references";
    case FieldKind::imageList: return "list of image references";
    case FieldKind::buttonList: return "list of button references";
    case FieldKind::sprite: return "sprite name";
    case FieldKind::spriteList: return "list of sprite names";
    case FieldKind::clip: return "clip name";
    case FieldKind::clipList: return "list of clip names";
    case FieldKind::number: return "number";
    case FieldKind::integer: return "integer";
    case FieldKind::boolean: return "boolean";
    case FieldKind::string: return "text";
    case FieldKind::stringList: return "list of texts";
    case FieldKind::sound: return "sound name or number";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
  // warn when a new kind lacks a name.
  return "value";
}

ComponentRegistry& components() {
  // Created on the first call, so static initialisers in different source files can use it in any
  // order.
  static ComponentRegistry registry;
  return registry;
}

}  // namespace core
