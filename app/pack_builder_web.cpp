/*
 * Passes the three --make-pack values straight to makePack in this process, so there are no
 * candidate places to list.
 */
#include "app/pack_builder.h"

#include "app/make_pack.h"

namespace app {

std::vector<std::string> packBuilderCandidates(const std::string&) { return {}; }

int runPackBuilder(const Options& options, int, char**) {
  return makePack(options.makePack[0], options.makePack[1], options.makePack[2], options.sceneDir, options.format == "json");
}

}  // namespace app
