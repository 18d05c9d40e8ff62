/*
 * Claims the persistent singleton on creation and offers scenes no fields.
 */
#include "audio/bg_sound.h"

void bgSound::onCreate() { claimSingleton(); }

core::ClassInfo bgSound::describe() { return core::describe<bgSound>("bgSound"); }
