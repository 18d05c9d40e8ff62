#pragma once
// A content pack's id for analytics: a digest of its roster, so events from one pack group
// together wherever the pack was installed, and a publisher who changes a name gets a new id.
#include <string>
#include <vector>

#include "core/types.h"

namespace progress {

// 64-bit FNV-1a over the entries in order, each as "<id><TAB><name><LF>" (the name's UTF-8 bytes
// as read, after the roster's byte order mark and CR line ends are taken off), written as 16
// lower-case hex digits. The pictures do not enter it.
std::string packId(const std::vector<footballPlayer>& players);

}  // namespace progress
